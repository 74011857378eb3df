"""Runs the tests on the package of this tree (python/brevanote), unless
BREVANOTE_PACKAGE_PATH names another folder that holds one, such as a
wheel installed with pip --target. The desktop cases need the rig that
run_on_rig.sh starts (BREVANOTE_RIG tells which server is on the bus) and
skip without it."""

import json
import os
import subprocess
import sys
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.environ.get("BREVANOTE_PACKAGE_PATH") or os.path.join(HERE, ".."))

import brevanote  # noqa: E402

NAME = "org.freedesktop.Notifications"


def eventually(condition, timeout=10.0):
    """Polls until condition() is true; False after the timeout."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def rig(name):
    if os.environ.get("BREVANOTE_RIG") != name:
        pytest.skip(f"needs the desktop rig with {name} (python/tests/run_on_rig.sh)")


def _name_owned(bus):
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    return bool(daemon.NameHasOwner(NAME, dbus_interface="org.freedesktop.DBus"))


class Server:
    """Our notification server in a process of its own, and its controls."""

    def __init__(self, capabilities):
        import dbus

        self.bus = dbus.SessionBus()
        # Without a sanitizer's runtime that pytest may have been given.
        env = {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "notification_server.py"),
                                         ",".join(capabilities)], stdout=subprocess.PIPE, text=True, env=env)
        if self.process.stdout.readline().strip() != "serving":
            self.process.wait(5)
            raise RuntimeError("the test server did not start")
        self.control = dbus.Interface(self.bus.get_object(NAME, "/org/freedesktop/Notifications"),
                                      "org.brevanote.TestServer")

    def stop(self):
        self.process.terminate()
        self.process.wait(5)
        self.process.stdout.close()
        eventually(lambda: not _name_owned(self.bus), 5)

    def notify_calls(self):
        return json.loads(self.control.Calls())["notify"]

    def close_calls(self):
        return json.loads(self.control.Calls())["close"]

    def last(self):
        return self.notify_calls()[-1]

    def action_key(self, label):
        """The key of the action with this label in the last Notify call."""
        actions = self.last()["actions"]
        return next(actions[i] for i in range(0, len(actions), 2) if actions[i + 1] == label)

    def activate(self, notification_id, key="default"):
        self.control.Activate(notification_id, key)

    def close(self, notification_id, reason):
        self.control.Close(notification_id, reason)

    def reply(self, notification_id, text):
        self.control.Reply(notification_id, text)

    def close_at_once(self, reason):
        self.control.CloseAtOnce(reason)

    def refuse_with(self, error_name, message=""):
        self.control.RefuseWith(error_name, message)


@pytest.fixture
def server(request):
    """Our server, with the capabilities a test parametrizes it with."""
    rig("server")
    running = Server(getattr(request, "param", ["actions", "body"]))
    yield running
    running.stop()


@pytest.fixture
def toaster(request):
    """An open session whose every event lands in toaster.seen."""
    seen = []
    opened = brevanote.Toaster(app_id="Brevanote.PythonTest", display_name="Python test", on_event=seen.append)
    opened.seen = seen
    yield opened
    opened.close()
