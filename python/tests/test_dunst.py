"""The package on the rig against dunst, driven with dunstctl."""

import json
import subprocess

import pytest
from conftest import eventually, rig

import brevanote
from brevanote import Reason

pytestmark = pytest.mark.dunst


def dunstctl(*arguments):
    return subprocess.run(["dunstctl", *arguments], check=True, capture_output=True, text=True).stdout


def displayed():
    return int(dunstctl("count", "displayed"))


@pytest.fixture(autouse=True)
def clean_screen():
    rig("dunst")
    dunstctl("close-all")
    yield
    dunstctl("close-all")


def test_a_click_activates_and_a_close_dismisses(toaster):
    clicked = toaster.show("Tea is ready", "In the kitchen", launch="open=kitchen")
    assert eventually(lambda: displayed() == 1)
    dunstctl("action", "0")
    event = clicked.wait(10)
    assert event.activated and event.arguments == "open=kitchen"
    closed = toaster.show("Kettle", "Boiled")
    assert eventually(lambda: displayed() == 1)
    dunstctl("close")
    assert closed.wait(10).reason == Reason.USER_CANCELED
    assert toaster.seen == [event, closed.event]


def test_texts_reach_the_screen_as_written(toaster):
    note = toaster.show("<b>Tom</b> & \"Jerry\"", "Grüße, 東京 😀")
    assert eventually(lambda: displayed() == 1)
    note.remove()
    assert note.wait(10).reason == Reason.APPLICATION_HIDDEN
    history = json.loads(dunstctl("history"))["data"][0]
    shown = {entry["summary"]["data"]: entry["body"]["data"] for entry in history}
    assert shown.get("<b>Tom</b> & \"Jerry\"") == "Grüße, 東京 😀"


def test_the_readme_script_shows_its_toast_and_waits(tmp_path):
    # The README's script, as a user runs it.
    script = tmp_path / "tea.py"
    script.write_text(
        "import brevanote\n"
        "toast = brevanote.notify('Tea', 'It is ready', buttons=['Drink', 'Later'])\n"
        "event = toast.wait(timeout=30)\n"
        "if event and event.activated:\n"
        "    print('pressed', event.arguments)\n")
    import os
    import sys

    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(brevanote.__file__)))
    running = subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE, text=True, env=env)
    assert eventually(lambda: displayed() == 1)
    # dunst's context menu is not scriptable; its action 0 is the toast's
    # click, which the README's script reports with the empty arguments.
    dunstctl("action", "0")
    out, _ = running.communicate(timeout=30)
    assert running.returncode == 0 and out == "pressed \n"
