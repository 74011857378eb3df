"""A session of the module (Toaster) and the toasts it shows (Notification).

The module calls its event handler on a thread of its own with its lock
held. ctypes takes the GIL for that call; the handler copies the event and
hands it to the waiting Notification and to the host's callables, and no
Python exception goes back into C (it is logged and kept in
Toaster.errors). The package's own lock is never held across a call into
the module, so a handler that waits for it cannot stall a caller that waits
for the module's lock.
"""

import atexit
import ctypes
import logging
import threading
import time

from . import _abi, _structs
from ._calls import check, library
from .content import Capability, Event, Progress, Setting

log = logging.getLogger("brevanote")

# The one open Toaster of the process: the module has one session.
_current = None
_session_lock = threading.Lock()


@_abi.EventHandler
def _handler(context, event):
    # Kept alive as a module global for the life of the process: the
    # module may call it until UnInitializeToasts returns.
    try:
        toaster = _current
        copied = Event.from_c(event.contents)
        if toaster is not None:
            toaster._deliver(copied)
    except BaseException as error:  # never into the module's frames
        log.exception("brevanote: the event handler failed")
        if _current is not None:
            _current.errors.append(error)


class Notification:
    """A shown toast: its id, and what became of it."""

    def __init__(self, toaster, toast_id, tag, group, on_event):
        self.toaster = toaster
        self.id = toast_id
        self.tag = tag
        self.group = group
        self.event = None
        self.replaced = False
        self._on_event = on_event
        self._done = threading.Event()

    def __repr__(self):
        return f"<Notification {self.id} {self.event.kind_name if self.event else 'pending'}>"

    @property
    def done(self):
        return self._done.is_set()

    def wait(self, timeout=None):
        """Blocks until the toast's event (activated, dismissed or failed)
        and returns it; None when the timeout (seconds) passed first, or
        when the toast was replaced or its session closed, which end its
        events."""
        if _abi.WINDOWS and self.toaster._thread == threading.get_ident():
            _pump_until(self._done, timeout)
        else:
            self._done.wait(timeout)
        return self.event

    def remove(self):
        """Off the screen and out of the notification history."""
        self.toaster.remove(self.id)

    def hide(self):
        """Off the screen (HideToast)."""
        self.toaster.hide(self.id)

    def update(self, value, text=None, status=None):
        """Moves the toast's progress bar in place (it needs a tag)."""
        progress = value if isinstance(value, Progress) else Progress(value, text, status)
        self.toaster.update_progress(self.tag, progress, group=self.group)

    def _settle(self, event):
        if self._done.is_set():
            return
        self.event = event
        self._done.set()
        if self._on_event is not None and event is not None:
            self._on_event(event)

    def _forget(self, replaced=False):
        self.replaced = replaced
        self._done.set()


class Toaster:
    """One session of the module: InitializeToastsWithOptions in the
    constructor, UnInitializeToasts in close() (also at exit). One may be
    open at a time. On Windows make its calls on the thread that made it,
    which pumps messages while it waits.

    app_id: the program's AppUserModelID (None: the identity every host
    without one shares); display_name and icon: what toasts are shown
    under; shortcut: the Start-menu shortcut's name, created (or, with
    require_shortcut, required) on Windows; desktop_entry: Linux's
    desktop file name; activator_clsid, activator_arguments and
    activator_installed: clicks after exit on Windows; on_event: a
    callable given every event of every toast, on the module's thread.
    """

    def __init__(self, app_id=None, *, display_name=None, icon=None, shortcut=None, require_shortcut=False,
                 desktop_entry=None, activator_clsid=None, activator_arguments=None,
                 activator_installed=False, on_event=None):
        global _current
        self.errors = []
        self._on_event = on_event
        self._lock = threading.Lock()
        self._shown = {}
        self._early = {}
        self._thread = threading.get_ident()
        self._open = False
        with _session_lock:
            if _current is not None:
                raise RuntimeError("a Toaster is open already: the module has one session a process")
            _current = self
        try:
            keep = _structs.Keep()
            options = _abi.Options(size=ctypes.sizeof(_abi.Options), handler=_handler)
            options.shortcutName = keep.text(shortcut)
            if shortcut is None:
                options.shortcutPolicy = _abi.SHORTCUT_NONE
            else:
                options.shortcutPolicy = _abi.SHORTCUT_REQUIRE_EXISTING if require_shortcut else _abi.SHORTCUT_CREATE
            options.appUserModelId = keep.text(app_id)
            options.displayName = keep.text(display_name)
            options.iconPath = keep.text(_structs.fspath(icon))
            options.desktopEntry = keep.text(desktop_entry)
            options.activatorClsid = keep.text(activator_clsid)
            options.activatorArguments = keep.text(activator_arguments)
            options.activatorRegistration = (
                _abi.ACTIVATOR_INSTALLED if activator_installed else _abi.ACTIVATOR_REGISTER_PER_USER)
            check("InitializeToastsWithOptions", library().InitializeToastsWithOptions(ctypes.byref(options)))
        except BaseException:
            with _session_lock:
                _current = None
            raise
        self._open = True
        atexit.register(self.close)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    @property
    def closed(self):
        return not self._open

    def close(self):
        """UnInitializeToasts: no more events; the module hides the toasts
        still up, and every waiter returns."""
        global _current
        if not self._open:
            return
        self._open = False
        atexit.unregister(self.close)
        library().UnInitializeToasts()
        with _session_lock:
            if _current is self:
                _current = None
        with self._lock:
            pending = list(self._shown.values())
            self._shown.clear()
            self._early.clear()
        for notification in pending:
            notification._forget()

    def _require_open(self):
        if not self._open:
            raise RuntimeError("the Toaster is closed")

    def show(self, title, body="", *, on_event=None, **options):
        """Shows a toast; returns its Notification. Options: buttons (labels,
        (label, arguments) pairs or Button), tag, group, image, expire
        (seconds), attribution, launch (a click's arguments), duration,
        scenario, silent, category, transient, inputs (TextBox, Selection),
        hero_image, app_logo, app_logo_circle, priority, never_expire,
        progress (a Progress; needs a tag), hints, no_default_action, body_markup.
        on_event: a callable given this toast's event, on the module's
        thread (in this call, when the event came before it returned)."""
        unknown = set(options) - _structs.TOAST_OPTIONS
        if unknown:
            raise TypeError(f"unknown toast options: {', '.join(sorted(unknown))}")
        self._require_open()
        keep = _structs.Keep()
        toast = _structs.toast_struct(title, body, options, keep)
        toast_id = ctypes.c_uint32(0)
        check("ShowToastWithContent", library().ShowToastWithContent(ctypes.byref(toast), ctypes.byref(toast_id)))
        tag, group = options.get("tag"), options.get("group")
        notification = Notification(self, toast_id.value, tag, group, on_event)
        with self._lock:
            replaced = [n for n in self._shown.values() if tag and n.tag == tag and (n.group or "") == (group or "")]
            for older in replaced:
                del self._shown[older.id]
            self._shown[notification.id] = notification
            early = self._early.pop(notification.id, None)
        for older in replaced:
            older._forget(replaced=True)
        if early is not None:
            self._settle(notification, early)
        return notification

    def _deliver(self, event):
        with self._lock:
            notification = self._shown.pop(event.id, None)
            if notification is None and event.id != 0:
                # Before show() has recorded its toast (the event's thread
                # may be quicker than the caller's).
                self._early[event.id] = event
                while len(self._early) > 256:
                    del self._early[next(iter(self._early))]
        if notification is not None:
            self._settle(notification, event)
        if self._on_event is not None:
            self._call(self._on_event, event)

    def _settle(self, notification, event):
        self._call(notification._settle, event)

    def _call(self, callable_, event):
        try:
            callable_(event)
        except Exception as error:
            log.exception("brevanote: an event callable failed")
            self.errors.append(error)

    def update_progress(self, tag, progress, group=None):
        """Moves the bar of the shown toast with this tag and group in place;
        NotFoundError when there is none (it closed: stop updating)."""
        self._require_open()
        keep = _structs.Keep()
        bar = _structs.progress_struct(progress, keep)
        check("UpdateToastProgress",
              library().UpdateToastProgress(keep.text(tag), keep.text(group), ctypes.byref(bar)))

    def hide(self, target):
        self._require_open()
        library().HideToast(getattr(target, "id", target))

    def remove(self, target=None, *, tag=None, group=None):
        """Takes toasts off the screen and out of the history: one (a
        Notification or an id), those with a tag (in a group), or a whole
        group. Unknown ones are no error."""
        lib = library()
        if target is not None:
            if tag is not None or group is not None:
                raise TypeError("remove a toast, or toasts by tag and group, not both")
            check("RemoveToast", lib.RemoveToast(getattr(target, "id", target)))
        elif tag is not None:
            check("RemoveToastsByTag", lib.RemoveToastsByTag(_abi.text(tag), _abi.text(group)))
        elif group is not None:
            check("RemoveToastGroup", lib.RemoveToastGroup(_abi.text(group)))
        else:
            raise TypeError("remove what? a toast, a tag or a group (remove_all() removes every one)")

    def remove_all(self):
        check("RemoveAllToasts", library().RemoveAllToasts())

    def setting(self):
        return setting()

    def capabilities(self):
        return capabilities()


def setting():
    """Whether the program's toasts are shown at all (a Setting)."""
    value = ctypes.c_int32(0)
    check("GetNotificationSetting", library().GetNotificationSetting(ctypes.byref(value)))
    return Setting(value.value)


def capabilities():
    """What the platform (on Linux, the notification server) offers."""
    value = ctypes.c_uint32(0)
    check("GetToastCapabilities", library().GetToastCapabilities(ctypes.byref(value)))
    return Capability(value.value)


def launched_by_toast():
    """Whether COM started this process for a toast's activator (Windows)."""
    return bool(library().IsLaunchedByToast())


def current():
    """The open Toaster, else a new one with the defaults (closed at exit)."""
    toaster = _current
    return toaster if toaster is not None and not toaster.closed else Toaster(**default_options())


def default_options():
    # Windows shows a desktop program's toasts only under a shortcut that
    # declares its identity: the default session creates one for Python.
    return {"shortcut": "Brevanote Python"} if _abi.WINDOWS else {}


def _pump_until(done, timeout):
    """Windows: pumps the thread's messages (the platform may route the
    session's calls through its apartment) until `done` or the timeout."""
    user32 = ctypes.windll.user32
    message = ctypes.create_string_buffer(64)  # MSG on either arch
    deadline = None if timeout is None else time.monotonic() + timeout
    while not done.is_set():
        while user32.PeekMessageW(message, None, 0, 0, 1):  # PM_REMOVE
            user32.TranslateMessage(message)
            user32.DispatchMessageW(message)
        left = 0.05 if deadline is None else min(0.05, deadline - time.monotonic())
        if left <= 0:
            return
        user32.MsgWaitForMultipleObjects(0, None, 0, int(left * 1000), 0x04FF)  # QS_ALLINPUT

