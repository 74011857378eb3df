"""The exceptions: a failing export's HRESULT and the platform's words."""

from . import _abi

_NAMES = {
    _abi.E_INVALIDARG: "E_INVALIDARG",
    _abi.E_FAIL: "E_FAIL",
    _abi.ERROR_FILE_NOT_FOUND: "ERROR_FILE_NOT_FOUND",
    _abi.ERROR_INSUFFICIENT_BUFFER: "ERROR_INSUFFICIENT_BUFFER",
    _abi.ERROR_REPARSE_POINT_ENCOUNTERED: "ERROR_REPARSE_POINT_ENCOUNTERED",
    _abi.ERROR_NOT_FOUND: "ERROR_NOT_FOUND",
    _abi.ERROR_SERVICE_NOT_ACTIVE: "ERROR_SERVICE_NOT_ACTIVE",
    _abi.ERROR_TIMEOUT: "ERROR_TIMEOUT",
    _abi.ERROR_REQUEST_REFUSED: "ERROR_REQUEST_REFUSED",
}


class BrevanoteError(Exception):
    """An export failed. `hresult` is its code as the module returned it (a
    negative int; `code` is the same as unsigned 32-bit bits, as Windows
    prints them), `name` the header's name for it where it has one, and
    `text` what GetLastToastErrorText told right after the call."""

    def __init__(self, call, hresult, text=""):
        self.call = call
        self.hresult = hresult
        self.code = hresult & 0xFFFFFFFF
        self.name = _NAMES.get(hresult, "")
        self.text = text
        named = f" {self.name}" if self.name else ""
        said = f": {text}" if text else ""
        super().__init__(f"{call} failed with 0x{self.code:08X}{named}{said}")


class InvalidArgumentError(BrevanoteError, ValueError):
    """E_INVALIDARG: the module refused an argument."""


class NotFoundError(BrevanoteError, LookupError):
    """ERROR_NOT_FOUND: no shown toast has that tag and group (a progress
    update)."""


class NoServerError(BrevanoteError):
    """ERROR_SERVICE_NOT_ACTIVE: no notification server on the session bus
    (Linux), so nobody sees a toast."""


_CLASSES = {
    _abi.E_INVALIDARG: InvalidArgumentError,
    _abi.ERROR_NOT_FOUND: NotFoundError,
    _abi.ERROR_SERVICE_NOT_ACTIVE: NoServerError,
}


def error_for(call, hresult, text):
    return _CLASSES.get(hresult, BrevanoteError)(call, hresult, text)
