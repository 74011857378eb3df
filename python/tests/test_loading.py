"""Finding the library, and a session without a notification server, each
in a Python process of its own (the library reads its environment once)."""

import os
import shutil
import subprocess
import sys

import pytest

import brevanote

PACKAGE = os.path.dirname(brevanote.__file__)


def library():
    """The library the tests run on: BREVANOTE_LIBRARY's, else the one an
    installed wheel ships."""
    path = os.environ.get("BREVANOTE_LIBRARY") or os.path.join(PACKAGE, brevanote._loader.FILE_NAME)
    if not os.path.exists(path):
        pytest.skip("BREVANOTE_LIBRARY names no built library")
    return path


def run(code, package_folder=None, **environment):
    env = dict(os.environ, PYTHONPATH=package_folder or os.path.dirname(PACKAGE), **environment)
    env = {name: value for name, value in env.items() if value is not None}
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_the_named_library_is_the_only_one_tried(tmp_path):
    missing = str(tmp_path / "libBrevanote.so.0")
    out = run("import brevanote\n"
              "try:\n    brevanote.setting()\nexcept OSError as error:\n    print(error)\n",
              BREVANOTE_LIBRARY=missing)
    assert missing in out and "(BREVANOTE_LIBRARY)" in out and "(system)" not in out


def test_the_library_beside_the_package_is_found(tmp_path):
    built = library()
    shutil.copytree(PACKAGE, tmp_path / "brevanote", ignore=shutil.ignore_patterns("__pycache__", "*.so.0"))
    shutil.copy(built, tmp_path / "brevanote" / brevanote._loader.FILE_NAME)
    out = run("import brevanote, os\nbrevanote.toaster.library()\n"
              "print(''.join(line for line in open('/proc/self/maps') if 'libBrevanote' in line))",
              package_folder=str(tmp_path), BREVANOTE_LIBRARY=None)
    assert str(tmp_path / "brevanote" / "libBrevanote.so.0") in out


def test_without_a_session_bus_a_toast_is_a_no_server_error():
    out = run("import brevanote\n"
              "try:\n    brevanote.notify('Tea', 'Ready')\n"
              "except brevanote.NoServerError as error:\n    print(hex(error.code), error.text)\n",
              BREVANOTE_LIBRARY=library(), DBUS_SESSION_BUS_ADDRESS="disabled:", BREVANOTE_TOASTS=None)
    assert out.startswith("0x80070426 no session bus")


def test_on_the_terminal_a_toast_times_out():
    out = run("import brevanote\n"
              "event = brevanote.notify('Tea', 'Ready', buttons=['Drink']).wait(10)\n"
              "print(event.kind_name, event.reason.name)\n",
              BREVANOTE_LIBRARY=library(), DBUS_SESSION_BUS_ADDRESS="disabled:", BREVANOTE_TOASTS="terminal",
              BREVANOTE_STANDIN_DISPLAY_MS="50")
    assert out == "dismissed TIMED_OUT\n"
