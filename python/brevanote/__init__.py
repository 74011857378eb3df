"""Toast notifications from Python through the Brevanote library.

    import brevanote
    event = brevanote.notify("Tea", "It is ready", buttons=["Drink"]).wait(30)
    if event and event.activated:
        print("pressed", event.arguments)

notify(), remove(), remove_all(), update_progress(), setting() and
capabilities() use the open Toaster, or open one with the defaults, which
stays open until the program exits. A program that chooses its own
identity, or wants every event in one callable, opens its Toaster first.
"""

from . import _abi
from .content import (INDETERMINATE, Button, Capability, Duration, Event, HintType, Priority, Progress, Reason,
                      Scenario, Selection, Setting, TextBox)
from .errors import BrevanoteError, InvalidArgumentError, NoServerError, NotFoundError
from .toaster import Notification, Toaster, capabilities, current, launched_by_toast, setting

__version__ = "0.1.0"

ACTIVATED = _abi.EVENT_ACTIVATED
DISMISSED = _abi.EVENT_DISMISSED
FAILED = _abi.EVENT_FAILED

__all__ = [
    "ACTIVATED", "DISMISSED", "FAILED", "INDETERMINATE", "BrevanoteError", "Button", "Capability", "Duration",
    "Event", "HintType", "InvalidArgumentError", "NoServerError", "NotFoundError", "Notification", "Priority",
    "Progress", "Reason", "Scenario", "Selection", "Setting", "TextBox", "Toaster", "capabilities", "current",
    "launched_by_toast", "notify", "remove", "remove_all", "setting", "update_progress",
]


def notify(title, body="", *, buttons=(), tag=None, group=None, image=None, expire=None, on_event=None,
           **options):
    """Shows a toast and returns its Notification (wait() for its event).
    The other options are Toaster.show's."""
    return current().show(title, body, buttons=buttons, tag=tag, group=group, image=image, expire=expire,
                          on_event=on_event, **options)


def remove(target=None, *, tag=None, group=None):
    """Off the screen and out of the history: a toast (Notification or id),
    the toasts with a tag (in a group), or a group."""
    current().remove(target, tag=tag, group=group)


def remove_all():
    """Every toast of the program, off the screen and out of the history."""
    current().remove_all()


def update_progress(tag, progress, group=None):
    """Moves the progress bar of the toast with this tag (and group)."""
    current().update_progress(tag, progress, group=group)
