"""The loaded library, and the check that turns a failing export's code
into its exception."""

import ctypes
import threading

from . import _abi, _loader
from .errors import error_for

_library = None
_library_lock = threading.Lock()


def library():
    """The loaded library (loaded on first use)."""
    global _library
    with _library_lock:
        if _library is None:
            _library = _loader.load()
        return _library


def last_error_text():
    """GetLastToastErrorText for the calling thread's last export call."""
    lib = library()
    length = ctypes.c_uint32(0)
    buffer = (_abi.Char * 256)()
    if lib.GetLastToastErrorText(buffer, len(buffer), ctypes.byref(length)) == _abi.ERROR_INSUFFICIENT_BUFFER:
        buffer = (_abi.Char * (length.value + 1))()
        lib.GetLastToastErrorText(buffer, len(buffer), ctypes.byref(length))
    return _abi.read_text(buffer, min(length.value, len(buffer) - 1))


def check(call, result):
    """Raises the error of a failed export, with the platform's words (read
    at once, on the thread that made the call)."""
    if result < 0:
        raise error_for(call, result, last_error_text())
    return result
