"""The C structs of a toast, built from Python values. Each string and
array that a struct points to is held by a Keep that the caller keeps
until the call that reads the struct has returned."""

import ctypes
import os

from . import _abi
from .content import Button, Duration, HintType, Priority, Progress, Scenario, Selection, TextBox


def fspath(value):
    return None if value is None else os.fspath(value)


def button(value):
    if isinstance(value, Button):
        return value
    if isinstance(value, str):
        return Button(value, value)
    label, arguments = value
    return Button(label, arguments)


class Keep:
    """Owns the arrays a struct points to until the call that reads it ends."""

    def __init__(self):
        self.held = []

    def text(self, value):
        array = _abi.text(value)
        if array is not None:
            self.held.append(array)
        return array

    def array(self, kind, items):
        array = (kind * len(items))(*items)
        self.held.append(array)
        return array


def progress_struct(progress, keep):
    if not isinstance(progress, Progress):
        progress = Progress(float(progress))
    bar = _abi.Progress(size=ctypes.sizeof(_abi.Progress), value=float(progress.value))
    bar.valueText = keep.text(progress.text)
    bar.status = keep.text(progress.status)
    bar.title = keep.text(progress.title)
    return bar


def hint_struct(name, value, keep):
    """A desktop hint from its value: a (HintType, value) pair, else typed by
    the value (a bool as BOOLEAN, an int as INT32, or INT64 beyond it, a
    float as DOUBLE, a string as STRING)."""
    if isinstance(value, tuple):
        kind, value = value
    elif isinstance(value, bool):
        kind = HintType.BOOLEAN
    elif isinstance(value, int):
        kind = HintType.INT32 if -(1 << 31) <= value < 1 << 31 else HintType.INT64
    elif isinstance(value, float):
        kind = HintType.DOUBLE
    else:
        kind = HintType.STRING
    if isinstance(value, bool):
        value = "true" if value else "false"
    elif isinstance(value, float):
        value = repr(value)
    return _abi.DesktopHint(keep.text(name), int(kind), keep.text(str(value)))


def input_struct(value, keep):
    entry = _abi.Input()
    entry.id = keep.text(value.id)
    entry.title = keep.text(value.title)
    entry.defaultValue = keep.text(value.default)
    if isinstance(value, TextBox):
        entry.type = _abi.INPUT_TEXT
        entry.placeholder = keep.text(value.placeholder)
    elif isinstance(value, Selection):
        entry.type = _abi.INPUT_SELECTION
        choices = [_abi.Choice(keep.text(i), keep.text(label)) for i, label in value.choices]
        entry.choices = keep.array(_abi.Choice, choices) if choices else None
        entry.choiceCount = len(choices)
    else:
        raise TypeError(f"an input is a TextBox or a Selection, not {type(value).__name__}")
    return entry


def toast_struct(title, body, options, keep):
    toast = _abi.Toast(size=ctypes.sizeof(_abi.Toast))
    toast.title = keep.text(title)
    toast.body = keep.text(body)
    for field, name, convert in (
        ("imagePath", "image", fspath),
        ("attribution", "attribution", None),
        ("launchArguments", "launch", None),
        ("tag", "tag", None),
        ("group", "group", None),
        ("category", "category", None),
        ("heroImagePath", "hero_image", fspath),
        ("appLogoPath", "app_logo", fspath),
    ):
        value = options.get(name)
        setattr(toast, field, keep.text(convert(value) if convert else value))
    buttons = [button(b) for b in options.get("buttons") or ()]
    if buttons:
        toast.buttons = keep.array(_abi.Button, [_abi.Button(keep.text(b.label), keep.text(
            b.label if b.arguments is None else b.arguments)) for b in buttons])
        toast.buttonCount = len(buttons)
        if any(b.input is not None for b in buttons):
            toast.buttonInputIds = keep.array(_abi.Text, [keep.text(b.input) for b in buttons])
    inputs = [input_struct(i, keep) for i in options.get("inputs") or ()]
    if inputs:
        toast.inputs = keep.array(_abi.Input, inputs)
        toast.inputCount = len(inputs)
    expire = options.get("expire")
    if expire is not None:
        milliseconds = round(float(expire) * 1000)
        if not 0 < milliseconds < 1 << 32:
            raise ValueError("expire is a positive number of seconds below 49 days")
        toast.expiryMs = milliseconds
    toast.duration = int(options.get("duration", Duration.DEFAULT))
    toast.scenario = int(options.get("scenario", Scenario.DEFAULT))
    toast.priority = int(options.get("priority", Priority.DEFAULT))
    toast.silent = int(bool(options.get("silent")))
    toast.transient = int(bool(options.get("transient")))
    toast.appLogoCircle = int(bool(options.get("app_logo_circle")))
    toast.neverExpire = int(bool(options.get("never_expire")))
    progress = options.get("progress")
    if progress is not None:
        bar = progress_struct(progress, keep)
        keep.held.append(bar)
        toast.progress = ctypes.pointer(bar)
    hints = [hint_struct(name, value, keep) for name, value in (options.get("hints") or {}).items()]
    if hints:
        toast.desktopHints = keep.array(_abi.DesktopHint, hints)
        toast.desktopHintCount = len(hints)
    toast.noDefaultAction = int(bool(options.get("no_default_action")))
    toast.bodyMarkup = int(bool(options.get("body_markup")))
    # A later version's options are set here, beside their fields in _abi.
    return toast


TOAST_OPTIONS = frozenset((
    "buttons", "tag", "group", "image", "expire", "attribution", "launch", "duration", "scenario", "silent",
    "category", "transient", "inputs", "hero_image", "app_logo", "app_logo_circle", "priority",
    "never_expire", "progress", "hints", "no_default_action", "body_markup"))
