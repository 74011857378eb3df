"""A notification server for the tests, on the session bus: it takes
org.freedesktop.Notifications, records every call, and presses buttons,
closes toasts, replies and refuses as a test tells it through the methods
of its control interface (org.brevanote.TestServer, on the same object).

    python3 notification_server.py [CAPABILITY,...]
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
CONTROL = "org.brevanote.TestServer"


def plain(value):
    """A D-Bus value as JSON takes it."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, int)):
        return int(value)
    if isinstance(value, float):
        return float(value)
    if isinstance(value, (list, tuple, dbus.Array, dbus.Struct)):
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    return str(value)


class Server(dbus.service.Object):
    def __init__(self, bus, capabilities):
        super().__init__(bus, PATH)
        self.capabilities = capabilities
        self.calls = []
        self.closes = []
        self.showing = set()
        self.next_id = 0
        self.refusal = None
        self.close_at_once = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return self.capabilities

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("brevanote-python-test-server", "Brevanote", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        if self.refusal is not None:
            raise dbus.exceptions.DBusException(self.refusal[1], name=self.refusal[0])
        if replaces_id and replaces_id in self.showing:
            notification_id = int(replaces_id)
        else:
            self.next_id += 1
            notification_id = self.next_id
            self.showing.add(notification_id)
        self.calls.append({"id": notification_id, "app_name": str(app_name), "replaces_id": int(replaces_id),
                           "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
                           "actions": plain(actions), "hints": plain(hints), "expire_timeout": int(expire_timeout)})
        if self.close_at_once:
            # Right after the answer has gone out.
            GLib.idle_add(lambda: self.Close(notification_id, self.close_at_once) and False)
        return notification_id

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.closes.append(int(notification_id))
        if notification_id in self.showing:
            self.Close(notification_id, 3)

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, key):
        pass

    @dbus.service.signal(NAME, signature="us")
    def NotificationReplied(self, notification_id, text):
        pass

    # The test's controls.
    @dbus.service.method(CONTROL, in_signature="", out_signature="s")
    def Calls(self):
        return json.dumps({"notify": self.calls, "close": self.closes})

    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def Activate(self, notification_id, key):
        self.ActionInvoked(notification_id, key)
        self.Close(notification_id, 2)

    @dbus.service.method(CONTROL, in_signature="uu", out_signature="")
    def Close(self, notification_id, reason):
        self.showing.discard(int(notification_id))
        self.NotificationClosed(notification_id, reason)

    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def Reply(self, notification_id, text):
        self.NotificationReplied(notification_id, text)

    @dbus.service.method(CONTROL, in_signature="u", out_signature="")
    def CloseAtOnce(self, reason):
        """Closes every later toast with this reason as soon as it is shown
        (0: not)."""
        self.close_at_once = int(reason)

    @dbus.service.method(CONTROL, in_signature="ss", out_signature="")
    def RefuseWith(self, error_name, message):
        self.refusal = (str(error_name), str(message)) if error_name else None


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    capabilities = sys.argv[1].split(",") if len(sys.argv) > 1 else ["actions", "body"]
    server = Server(bus, capabilities)
    owned = bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    if owned != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit("another server holds " + NAME)
    print("serving", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
