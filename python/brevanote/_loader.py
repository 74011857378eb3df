"""Finds and loads the Brevanote library: the one named by BREVANOTE_LIBRARY,
else the one a wheel ships beside this package, else the system's."""

import ctypes
import ctypes.util
import os

from . import _abi

ENVIRONMENT = "BREVANOTE_LIBRARY"
# The file a wheel puts beside the package, and what the system's loader
# finds it by.
FILE_NAME = "Brevanote.dll" if _abi.WINDOWS else "libBrevanote.so.0"


def _open(path):
    # The exports are __stdcall on 32-bit Windows: WinDLL calls them so (on
    # win_amd64 it is the one convention as CDLL's).
    loader = ctypes.WinDLL if _abi.WINDOWS else ctypes.CDLL
    return _abi.declare(loader(path))


def candidates():
    """Where the library is looked for, in order, as (origin, path)."""
    found = []
    chosen = os.environ.get(ENVIRONMENT)
    if chosen:
        found.append((ENVIRONMENT, chosen))
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), FILE_NAME)
    if os.path.exists(beside):
        found.append(("package", beside))
    found.append(("system", FILE_NAME))
    system = ctypes.util.find_library("Brevanote")
    if system and system != FILE_NAME:
        found.append(("system", system))
    return found


def load():
    """The loaded library with its prototypes. BREVANOTE_LIBRARY, when set,
    is the only place tried: a host that names a library means that one."""
    tried = []
    for origin, path in candidates():
        try:
            return _open(path)
        except OSError as error:
            # A DLL of the other arch fails here too (WinError 193).
            tried.append(f"{path} ({origin}): {error}")
            if origin == ENVIRONMENT:
                break
    raise OSError("the Brevanote library could not be loaded; tried " + "; ".join(tried))
