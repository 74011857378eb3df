"""The package on the rig against our own notification server, which
records the module's calls and presses, closes and replies as told."""

import sys
import threading

import pytest
from conftest import eventually

import brevanote
from brevanote import Button, Progress, Reason, Selection, TextBox

pytestmark = pytest.mark.usefixtures("server")


def test_a_pressed_button_brings_its_arguments_on_the_modules_thread(server, toaster):
    threads = []
    note = toaster.show("Tea", "Ready ✓ 東京 😀", buttons=["Drink", ("Later", "snooze=5")], tag="tea", group="kitchen",
                        on_event=lambda event: threads.append(threading.get_ident()))
    call = server.last()
    assert (call["summary"], call["body"], call["app_name"]) == ("Tea", "Ready ✓ 東京 😀", "Python test")
    assert {"Drink", "Later"} <= set(call["actions"][1::2])
    server.activate(call["id"], server.action_key("Later"))
    event = note.wait(10)
    assert event is not None and event.activated and event.arguments == "snooze=5" and event.id == note.id
    # Once: the close that follows the press is no second event.
    assert eventually(lambda: toaster.seen == [event])
    assert threads and threads[0] != threading.get_ident()


@pytest.mark.parametrize("server_reason,reason", [(1, Reason.TIMED_OUT), (2, Reason.USER_CANCELED),
                                                  (3, Reason.APPLICATION_HIDDEN), (4, Reason.UNKNOWN)])
def test_a_close_is_a_dismissal_with_its_reason(server, toaster, server_reason, reason):
    note = toaster.show("Kettle", "Boiled")
    server.close(server.last()["id"], server_reason)
    event = note.wait(10)
    assert event.dismissed and event.reason == reason and event.arguments == ""


@pytest.mark.parametrize("server", [["actions", "body", "inline-reply"]], indirect=True)
def test_a_quick_reply_brings_the_text_typed(server, toaster):
    assert brevanote.Capability.INPUTS in toaster.capabilities()
    note = toaster.show("Alice", "Tea?", inputs=[TextBox("reply", placeholder="Type a reply")],
                        buttons=[Button("Send", "action=send", input="reply")], launch="open")
    server.reply(server.last()["id"], "Yes, please ✓")
    event = note.wait(10)
    assert event.activated and event.arguments == "action=send" and event.inputs == {"reply": "Yes, please ✓"}


def test_a_progress_bar_moves_in_place_until_its_toast_is_gone(server, toaster):
    note = toaster.show("Download", "report.pdf", tag="download",
                        progress=Progress(0.4, status="Downloading", title="report.pdf"))
    first = server.last()
    assert first["hints"]["value"] == 40
    note.update(0.75, "3/4 files")
    assert eventually(lambda: len(server.notify_calls()) == 2)
    moved = server.last()
    assert (moved["replaces_id"], moved["id"], moved["hints"]["value"]) == (first["id"], first["id"], 75)
    assert "3/4 files" in moved["body"]
    server.close(first["id"], 2)
    assert note.wait(10).dismissed
    with pytest.raises(brevanote.NotFoundError) as refused:
        toaster.update_progress("download", Progress(0.9))
    assert refused.value.hresult == brevanote._abi.ERROR_NOT_FOUND


@pytest.mark.parametrize("words", ["do not disturb is on", "a long refusal, " * 40 + "東京 😀"],
                         ids=["short", "longer than the first buffer"])
def test_a_refusal_raises_the_code_and_the_servers_words(server, toaster, words):
    server.refuse_with("org.freedesktop.DBus.Error.Failed", words)
    with pytest.raises(brevanote.BrevanoteError) as refused:
        toaster.show("Tea", "Ready")
    assert refused.value.code == 0x800710E0 and refused.value.name == "ERROR_REQUEST_REFUSED"
    assert refused.value.text == "org.freedesktop.DBus.Error.Failed: " + words
    assert words in str(refused.value)


@pytest.mark.parametrize("options", [
    {"buttons": ["One"] * 6},
    {"inputs": [Selection("size", [("s", "Small"), ("l", "Large")], default="m")]},
    {"inputs": [TextBox("reply"), TextBox("reply")]},
    {"buttons": [Button("Send", "send", input="reply")]},
    {"tag": "download", "progress": Progress(1.5)},
    {"progress": Progress(0.5)},
    {"expire": 5, "never_expire": True},
    {"tag": "t" * 65},
    {"priority": 7},
    {"hints": {"x-level": (brevanote.HintType.BYTE, 256)}},
    {"hints": {"x-seen": (brevanote.HintType.BOOLEAN, "maybe")}},
    {"hints": {f"x-{i}": i for i in range(33)}},
], ids=["six buttons", "unknown default choice", "input ids twice", "button beside no input",
        "progress above 1", "progress without a tag", "expiring never-expire", "long tag", "unknown priority",
        "byte hint above 255", "boolean hint of another word", "33 hints"])
def test_an_argument_the_module_refuses_is_an_invalid_argument_error(server, toaster, options):
    # Each field reaches the module where its check reads it.
    with pytest.raises(brevanote.InvalidArgumentError) as refused:
        toaster.show("Tea", "Ready", **options)
    assert refused.value.code == 0x80070057 and refused.value.text
    assert server.notify_calls() == []


def test_a_nul_in_a_string_is_refused_before_any_call(server, toaster):
    with pytest.raises(ValueError):
        toaster.show("Tea\0", "Ready")
    with pytest.raises(TypeError):
        toaster.show("Tea", "Ready", colour="green")
    assert server.notify_calls() == []


def test_every_field_reaches_the_server(server, toaster, tmp_path):
    logo = tmp_path / "logo.png"
    logo.write_bytes(b"")
    toaster.show("Mail", "From Alice", attribution="via Tealeaf", app_logo=logo, image="dialog-information",
                 category="email.arrived", transient=True, priority=brevanote.Priority.HIGH, silent=True,
                 never_expire=True, launch="open=inbox",
                 inputs=[Selection("folder", [("in", "Inbox"), ("arc", "Archive")], default="arc")],
                 hints={"x-kde-origin-name": "Tealeaf", "x-count": 7, "x-big": 1 << 40, "x-ratio": 0.25,
                        "x-seen": False, "x-level": (brevanote.HintType.UINT16, 9)}, no_default_action=True)
    call = server.last()
    assert call["app_icon"] == logo.as_uri()
    assert call["body"].splitlines()[-1] == "via Tealeaf"
    assert call["expire_timeout"] == 0
    hints = call["hints"]
    assert (hints["category"], hints["transient"], hints["urgency"], hints["suppress-sound"], hints["image-path"]) \
        == ("email.arrived", True, 2, True, "dialog-information")
    assert {name: hints[name] for name in ("x-kde-origin-name", "x-count", "x-big", "x-ratio", "x-seen", "x-level")} \
        == {"x-kde-origin-name": "Tealeaf", "x-count": 7, "x-big": 1 << 40, "x-ratio": 0.25, "x-seen": False,
            "x-level": 9}
    assert "default" not in call["actions"][0::2]


def test_a_host_hint_takes_the_place_of_the_modules(server, toaster):
    toaster.show("Mail", "From Alice", priority=brevanote.Priority.HIGH,
                 hints={"urgency": (brevanote.HintType.BYTE, 0)})
    assert server.last()["hints"]["urgency"] == 0
    assert "default" in server.last()["actions"][0::2]


def test_a_failing_callable_is_recorded_and_the_next_events_still_arrive(server, toaster):
    def fail(event):
        raise RuntimeError("the host's fault")

    first = toaster.show("One", "fails", on_event=fail)
    server.close(server.last()["id"], 2)
    assert first.wait(10).dismissed
    assert eventually(lambda: len(toaster.errors) == 1) and str(toaster.errors[0]) == "the host's fault"
    second = toaster.show("Two", "arrives")
    server.close(server.last()["id"], 1)
    assert second.wait(10).reason == Reason.TIMED_OUT


def test_a_callable_may_call_the_module_on_the_events_thread(server, toaster):
    # The module's lock is held during the call: a show from it must not
    # stall, and the package's own lock is not held there.
    follow = []
    first = toaster.show("Tea", "Ready", buttons=["Drink"],
                         on_event=lambda event: follow.append(toaster.show("Enjoy", "it")))
    server.activate(server.last()["id"], server.action_key("Drink"))
    assert first.wait(10).activated
    assert eventually(lambda: len(follow) == 1)
    assert server.last()["summary"] == "Enjoy"


def test_removals_close_the_toasts_on_the_server(server, toaster):
    by_id = toaster.show("One", "by id")
    by_tag = toaster.show("Two", "by tag", tag="chat", group="alice")
    ids = [call["id"] for call in server.notify_calls()]
    by_id.remove()
    toaster.remove(tag="chat", group="alice")
    assert eventually(lambda: sorted(server.close_calls()) == sorted(ids))
    assert by_id.wait(10).reason == Reason.APPLICATION_HIDDEN
    assert by_tag.wait(10).reason == Reason.APPLICATION_HIDDEN


def test_a_replaced_toast_is_done_and_its_successor_waits(server, toaster):
    older = toaster.show("Alice", "Tea?", tag="alice")
    newer = toaster.show("Alice", "Tea? Cake?", tag="alice")
    assert older.wait(0) is None and older.replaced and older.done
    assert not newer.done and newer.wait(0.1) is None
    assert server.last()["replaces_id"] == server.notify_calls()[0]["id"]


def test_closing_the_session_ends_every_wait_and_allows_a_new_one(server, toaster):
    note = toaster.show("Tea", "Ready")
    with pytest.raises(RuntimeError):
        brevanote.Toaster()
    waiter = threading.Thread(target=note.wait)
    waiter.start()
    toaster.close()
    waiter.join(10)
    assert not waiter.is_alive() and note.event is None
    with pytest.raises(RuntimeError):
        toaster.show("Tea", "again")
    with brevanote.Toaster() as again:
        assert again.setting() == brevanote.Setting.ENABLED


def test_the_module_functions_open_a_session_of_their_own(server):
    note = brevanote.notify("Tea", "Ready", buttons=["Drink"], expire=2.5)
    try:
        call = server.last()
        assert call["expire_timeout"] == 2500 and call["app_name"]
        assert note.wait(0.05) is None
        brevanote.remove(note)
        assert note.wait(10).reason == Reason.APPLICATION_HIDDEN
        assert brevanote.setting() == brevanote.Setting.ENABLED
    finally:
        brevanote.current().close()


def test_toasts_closed_as_soon_as_shown_each_hear_their_own_event(server, toaster):
    # The server closes each toast right after its answer, and the GIL
    # changes hands at once, so that the event often comes before show()
    # has recorded its toast.
    server.close_at_once(2)
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    try:
        notes = [toaster.show(f"Toast {i}", "closed at once") for i in range(100)]
    finally:
        sys.setswitchinterval(interval)
    events = [note.wait(10) for note in notes]
    assert [(event.id, event.reason) for event in events] == [(note.id, Reason.USER_CANCELED) for note in notes]
    assert eventually(lambda: sorted(event.id for event in toaster.seen) == sorted(note.id for note in notes))


def test_the_sessions_identity_reaches_the_server(server):
    with pytest.raises(brevanote.InvalidArgumentError):
        brevanote.Toaster("Tealeaf Kettle")  # no space in an identity
    with brevanote.Toaster("Tealeaf.Kettle", display_name="Kettle", icon="/usr/share/icons/kettle.png",
                           desktop_entry="tealeaf-kettle") as toaster:
        toaster.show("Kettle", "Boiled")
    call = server.last()
    assert (call["app_name"], call["app_icon"], call["hints"]["desktop-entry"]) == (
        "Kettle", "file:///usr/share/icons/kettle.png", "tealeaf-kettle")
