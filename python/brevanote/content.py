"""What a toast holds and what comes back from it, as Python values."""

import enum
from dataclasses import dataclass, field
from typing import Dict, Optional, Sequence, Tuple, Union

from . import _abi


class Reason(enum.IntEnum):
    """Why a toast went away (BrevanoteDismissalReason)."""

    UNKNOWN = -1
    USER_CANCELED = 0
    APPLICATION_HIDDEN = 1
    TIMED_OUT = 2


class Setting(enum.IntEnum):
    """Whether the program's toasts are shown (BrevanoteNotificationSetting)."""

    ENABLED = 0
    DISABLED_FOR_APPLICATION = 1
    DISABLED_FOR_USER = 2
    DISABLED_BY_GROUP_POLICY = 3
    DISABLED_BY_MANIFEST = 4


class Capability(enum.IntFlag):
    """What the platform offers (BrevanoteCapability)."""

    NONE = 0
    INPUTS = 1
    CLICK_AFTER_EXIT = 2


class Duration(enum.IntEnum):
    DEFAULT = 0
    LONG = 1


class Scenario(enum.IntEnum):
    DEFAULT = 0
    REMINDER = 1
    ALARM = 2
    URGENT = 3


class Priority(enum.IntEnum):
    DEFAULT = 0
    LOW = 1
    HIGH = 2


class HintType(enum.IntEnum):
    """The D-Bus type a desktop hint is sent as (BrevanoteDesktopHintType)."""

    STRING = 0
    INT32 = 1
    DOUBLE = 2
    BYTE = 3
    BOOLEAN = 4
    INT16 = 5
    UINT16 = 6
    UINT32 = 7
    INT64 = 8
    UINT64 = 9


INDETERMINATE = _abi.PROGRESS_INDETERMINATE


@dataclass(frozen=True)
class Button:
    """A button: its label, the arguments its press brings back (the label
    when not given), and the id of a text box it sits beside (a quick
    reply)."""

    label: str
    arguments: Optional[str] = None
    input: Optional[str] = None


@dataclass(frozen=True)
class TextBox:
    id: str
    title: Optional[str] = None
    placeholder: Optional[str] = None
    default: Optional[str] = None


@dataclass(frozen=True)
class Selection:
    """A list of choices, each (id, label); `default` is the id picked at
    first."""

    id: str
    choices: Sequence[Tuple[str, str]]
    title: Optional[str] = None
    default: Optional[str] = None


@dataclass(frozen=True)
class Progress:
    """A progress bar: `value` from 0.0 to 1.0, or INDETERMINATE; `text` in
    place of the percentage; `status` below the bar; `title` above it, set
    when the toast is shown (an update leaves it)."""

    value: float
    text: Optional[str] = None
    status: Optional[str] = None
    title: Optional[str] = None


ButtonLike = Union[str, Tuple[str, str], Button]
InputLike = Union[TextBox, Selection]


@dataclass(frozen=True)
class Event:
    """One event of a toast, copied out of the module's call."""

    id: int
    kind: int  # EVENT_ACTIVATED, EVENT_DISMISSED or EVENT_FAILED of _abi
    reason: Reason = Reason.UNKNOWN
    error_code: int = 0
    arguments: str = ""
    inputs: Dict[str, str] = field(default_factory=dict)
    click_after_exit: bool = False

    @property
    def activated(self):
        return self.kind == _abi.EVENT_ACTIVATED

    @property
    def dismissed(self):
        return self.kind == _abi.EVENT_DISMISSED

    @property
    def failed(self):
        return self.kind == _abi.EVENT_FAILED

    @property
    def kind_name(self):
        return {_abi.EVENT_ACTIVATED: "activated", _abi.EVENT_DISMISSED: "dismissed"}.get(self.kind, "failed")

    @classmethod
    def from_c(cls, event):
        """Copies the module's event (valid during its call only)."""
        inputs = {}
        flags = 0
        if event.size >= _abi.TOAST_EVENT_SIZE_V2:
            flags = event.flags
            for i in range(event.inputCount):
                pair = event.inputs[i]
                inputs[_abi.read_text(pair.id)] = _abi.read_text(pair.value)
        try:
            reason = Reason(event.reason)
        except ValueError:
            reason = Reason.UNKNOWN
        return cls(
            id=event.id,
            kind=event.kind,
            reason=reason,
            error_code=event.errorCode,
            arguments=_abi.read_text(event.arguments),
            inputs=inputs,
            click_after_exit=bool(flags & _abi.EVENT_CLICK_AFTER_EXIT),
        )
