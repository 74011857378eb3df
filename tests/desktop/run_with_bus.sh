#!/usr/bin/env bash
# Runs the desktop tests of one build folder inside the desktop rig: a
# private session bus, Xvfb and dunst for the DunstTest cases, then the bus
# alone for the cases that bring our own test server, then no bus for the
# terminal's cases. Everything started
# here is stopped by its pid, on every way out; the whole run is bounded.
#   tests/desktop/run_with_bus.sh build/native
set -uo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/rig.sh"
trap rig_stop EXIT
trap 'exit 1' INT TERM

# The rig's own processes must not outlive a stuck run.
limit=300

if ! rig_start; then
  echo "desktop rig: could not start the private bus and X server"
  exit 1
fi
failed=0
if rig_start_dunst; then
  BREVANOTE_DESKTOP_RIG=dunst timeout "$limit" ctest --test-dir "$build" --output-on-failure \
    -R '^(DunstTest|ExtendedDunstTest|ProgressDunstTest|ToolDunstTest|HppDunstTest)\.' || failed=1
else
  failed=1
fi
rig_stop_dunst
BREVANOTE_DESKTOP_RIG=server timeout "$limit" ctest --test-dir "$build" --output-on-failure \
  -R '^(ServerTest|PlainServerTest|ProgressServerTest|ExtendedServerTest|NoActionsServerTest|InlineReplyServerTest|ToolServerTest|ToolReplyServerTest|Row/NotifySendServerTest)\.' || failed=1
# No bus at all: the terminal presentation, which the host asks for, and
# a host that did not ask.
BREVANOTE_DESKTOP_RIG=terminal BREVANOTE_TOASTS=terminal DBUS_SESSION_BUS_ADDRESS="disabled:" \
  timeout "$limit" ctest --test-dir "$build" --output-on-failure -R '^TerminalTest\.' || failed=1
BREVANOTE_DESKTOP_RIG=noserver DBUS_SESSION_BUS_ADDRESS="disabled:" timeout "$limit" \
  ctest --test-dir "$build" --output-on-failure -R '^NoServerTest\.' || failed=1
exit "$failed"
