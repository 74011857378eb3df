"""The C interface of brevanote.h as ctypes sees it: the structs, the codes
and the exports' prototypes. Nothing here decides anything; the layouts are
checked against the header by tests/test_layout.py.

Strings are zero-terminated UTF-16 on every platform (BrevanoteChar is
wchar_t on Windows and char16_t elsewhere, both 16-bit units), so one type,
a pointer to c_uint16, carries them everywhere: a Python string goes in as
its exact UTF-16 units, surrogates included.
"""

import ctypes
import sys

WINDOWS = sys.platform == "win32"

Char = ctypes.c_uint16
Text = ctypes.POINTER(Char)
HRESULT = ctypes.c_int32

# On 32-bit Windows the exports and the handler are __stdcall; elsewhere
# stdcall and cdecl are one convention, and WINFUNCTYPE is the same as
# CFUNCTYPE on win_amd64.
FUNCTYPE = ctypes.WINFUNCTYPE if WINDOWS else ctypes.CFUNCTYPE

# ToastEventKind
EVENT_ACTIVATED = 0
EVENT_DISMISSED = 1
EVENT_FAILED = 2

# BrevanoteShortcutPolicy
SHORTCUT_CREATE = 0
SHORTCUT_REQUIRE_EXISTING = 1
SHORTCUT_NONE = 2

# BrevanoteActivatorRegistration
ACTIVATOR_REGISTER_PER_USER = 0
ACTIVATOR_INSTALLED = 1

# BrevanoteEventFlags
EVENT_CLICK_AFTER_EXIT = 1

# BrevanoteInputType
INPUT_TEXT = 0
INPUT_SELECTION = 1

PROGRESS_INDETERMINATE = -1.0

MAX_BUTTONS = 5
MAX_INPUTS = 5
MAX_CHOICES = 5
MAX_LABEL_LENGTH = 64
MAX_DESKTOP_HINTS = 32


def hresult(bits):
    """The signed 32-bit form of an HRESULT written as its unsigned bits."""
    return bits - (1 << 32) if bits & 0x80000000 else bits


E_INVALIDARG = hresult(0x80070057)
E_FAIL = hresult(0x80004005)
ERROR_FILE_NOT_FOUND = hresult(0x80070002)
ERROR_INSUFFICIENT_BUFFER = hresult(0x8007007A)
ERROR_REPARSE_POINT_ENCOUNTERED = hresult(0x8007112B)
ERROR_NOT_FOUND = hresult(0x80070490)
ERROR_SERVICE_NOT_ACTIVE = hresult(0x80070426)
ERROR_TIMEOUT = hresult(0x800705B4)
ERROR_REQUEST_REFUSED = hresult(0x800710E0)


class InputValue(ctypes.Structure):
    _fields_ = [("id", Text), ("value", Text)]


class ToastEvent(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("id", ctypes.c_uint32),
        ("kind", ctypes.c_int32),
        ("reason", ctypes.c_int32),
        ("errorCode", HRESULT),
        ("arguments", Text),
        # second version
        ("flags", ctypes.c_uint32),
        ("inputs", ctypes.POINTER(InputValue)),
        ("inputCount", ctypes.c_uint32),
    ]


# The end of each version of the event, as a handler checks event->size.
TOAST_EVENT_SIZE_V2 = ToastEvent.inputCount.offset + ctypes.sizeof(ctypes.c_uint32)

EventHandler = FUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(ToastEvent))


class Options(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("shortcutName", Text),
        ("shortcutPolicy", ctypes.c_int32),
        ("handler", EventHandler),
        ("context", ctypes.c_void_p),
        # second version
        ("appUserModelId", Text),
        ("displayName", Text),
        ("iconPath", Text),
        # third version
        ("activatorClsid", Text),
        ("activatorArguments", Text),
        ("activatorRegistration", ctypes.c_int32),
        ("desktopEntry", Text),
    ]


class Button(ctypes.Structure):
    _fields_ = [("label", Text), ("arguments", Text)]


class Choice(ctypes.Structure):
    _fields_ = [("id", Text), ("label", Text)]


class Input(ctypes.Structure):
    _fields_ = [
        ("id", Text),
        ("type", ctypes.c_int32),
        ("title", Text),
        ("placeholder", Text),
        ("defaultValue", Text),
        ("choices", ctypes.POINTER(Choice)),
        ("choiceCount", ctypes.c_uint32),
    ]


class Progress(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("value", ctypes.c_double),
        ("valueText", Text),
        ("status", Text),
        ("title", Text),
    ]


class DesktopHint(ctypes.Structure):
    _fields_ = [("name", Text), ("type", ctypes.c_int32), ("value", Text)]


class Toast(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("title", Text),
        ("body", Text),
        ("imagePath", Text),
        ("attribution", Text),
        ("launchArguments", Text),
        ("tag", Text),
        ("group", Text),
        ("buttons", ctypes.POINTER(Button)),
        ("buttonCount", ctypes.c_uint32),
        ("expiryMs", ctypes.c_uint32),
        ("duration", ctypes.c_int32),
        ("scenario", ctypes.c_int32),
        ("silent", ctypes.c_int32),
        # second version
        ("category", Text),
        ("transient", ctypes.c_int32),
        # third version
        ("inputs", ctypes.POINTER(Input)),
        ("inputCount", ctypes.c_uint32),
        ("buttonInputIds", ctypes.POINTER(Text)),
        # fourth version
        ("heroImagePath", Text),
        ("appLogoPath", Text),
        ("appLogoCircle", ctypes.c_int32),
        ("priority", ctypes.c_int32),
        ("neverExpire", ctypes.c_int32),
        ("progress", ctypes.POINTER(Progress)),
        # fifth version
        ("desktopHints", ctypes.POINTER(DesktopHint)),
        ("desktopHintCount", ctypes.c_uint32),
        ("noDefaultAction", ctypes.c_int32),
        ("bodyMarkup", ctypes.c_int32),
        # A later version's fields go here, in the header's order; `size`
        # (sizeof this struct) then covers them and the module reads them.
    ]


# Every struct the package lays out, for the layout test.
STRUCTS = {
    "BrevanoteInputValue": InputValue,
    "BrevanoteToastEvent": ToastEvent,
    "BrevanoteOptions": Options,
    "BrevanoteButton": Button,
    "BrevanoteChoice": Choice,
    "BrevanoteInput": Input,
    "BrevanoteProgress": Progress,
    "BrevanoteDesktopHint": DesktopHint,
    "BrevanoteToast": Toast,
}

# (name, result type, argument types) of every export the package calls.
PROTOTYPES = [
    ("InitializeToastsWithOptions", HRESULT, [ctypes.POINTER(Options)]),
    ("UnInitializeToasts", None, []),
    ("ShowToastWithContent", HRESULT, [ctypes.POINTER(Toast), ctypes.POINTER(ctypes.c_uint32)]),
    ("HideToast", None, [ctypes.c_uint32]),
    ("UpdateToastProgress", HRESULT, [Text, Text, ctypes.POINTER(Progress)]),
    ("RemoveToast", HRESULT, [ctypes.c_uint32]),
    ("RemoveToastsByTag", HRESULT, [Text, Text]),
    ("RemoveToastGroup", HRESULT, [Text]),
    ("RemoveAllToasts", HRESULT, []),
    ("GetNotificationSetting", HRESULT, [ctypes.POINTER(ctypes.c_int32)]),
    ("GetToastCapabilities", HRESULT, [ctypes.POINTER(ctypes.c_uint32)]),
    ("GetLastToastErrorText", HRESULT, [Text, ctypes.c_uint32, ctypes.POINTER(ctypes.c_uint32)]),
    ("IsLaunchedByToast", ctypes.c_int32, []),
]


def declare(library):
    """Gives each export of the loaded library its prototype."""
    for name, result, arguments in PROTOTYPES:
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


def text(value):
    """A Python string as a zero-terminated UTF-16 array (None stays null).
    The array must outlive the call that reads it: a struct field that is
    given it keeps it (ctypes holds it in the struct's _objects)."""
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"expected a string, got {type(value).__name__}")
    if "\0" in value:
        raise ValueError("a string for the module cannot hold a NUL character")
    units = value.encode("utf-16-le", "surrogatepass")
    return (Char * (len(units) // 2 + 1)).from_buffer_copy(units + b"\0\0")


def read_text(pointer, length=None):
    """The string a BrevanoteChar pointer points to ("" for null)."""
    if not pointer:
        return ""
    if length is None:
        length = 0
        while pointer[length]:
            length += 1
    raw = ctypes.string_at(ctypes.cast(pointer, ctypes.c_void_p), 2 * length)
    return raw.decode("utf-16-le", "surrogatepass")
