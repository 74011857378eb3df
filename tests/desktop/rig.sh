# The desktop rig: a private session bus with nothing to start on demand,
# a headless X server and dunst on them. Sourced by run_with_bus.sh and
# scripts/demo. Every process is stopped by its pid in rig_stop; callers
# set `trap rig_stop EXIT`.

RIG_DIR=""
RIG_BUS_PID=""
RIG_X_PID=""
RIG_DUNST_PID=""

# Waits up to $2 tenths of a second for the command $1 to succeed.
rig_wait_for() {
  local tries="$2"
  while ! eval "$1" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

rig_name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q "boolean true"
}

# Starts the bus and the X server; exports DBUS_SESSION_BUS_ADDRESS and DISPLAY.
rig_start() {
  RIG_DIR="$(mktemp -d "${TMPDIR:-/tmp}/brevanote-rig.XXXXXX")"
  # No <servicedir>: a name without an owner stays without one.
  cat >"$RIG_DIR/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$RIG_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$RIG_DIR/bus.conf" --nofork --nopidfile --nosyslog 2>"$RIG_DIR/bus.log" &
  RIG_BUS_PID=$!
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$RIG_DIR/bus"
  rig_wait_for "test -S '$RIG_DIR/bus'" 50 || { echo "rig: the bus did not start" >&2; return 1; }

  # Xvfb takes the first free display itself and writes its number once it
  # accepts clients. A scan of lock files cannot see the abstract socket that
  # every chroot and container on the machine shares.
  Xvfb -displayfd 3 -screen 0 640x360x24 -nolisten tcp 3>"$RIG_DIR/display" >"$RIG_DIR/xvfb.log" 2>&1 &
  RIG_X_PID=$!
  rig_wait_for "[ \"\$(wc -l <'$RIG_DIR/display')\" -ge 1 ]" 100 || {
    echo "rig: Xvfb did not start" >&2
    cat "$RIG_DIR/xvfb.log" >&2
    return 1
  }
  export DISPLAY=":$(head -n 1 "$RIG_DIR/display")"
  export XDG_RUNTIME_DIR="$RIG_DIR"
}

rig_start_dunst() {
  cat >"$RIG_DIR/dunstrc" <<'CONF'
[global]
    monitor = 0
    follow = none
    width = 360
    height = 120
    origin = top-right
    offset = 16x16
    font = DejaVu Sans 11
    markup = full
    format = "<b>%a</b>\n<b>%s</b>\n%b"
    icon_position = left
    max_icon_size = 48
    frame_width = 2
    frame_color = "#4c7fbf"
    background = "#1f2a38"
    foreground = "#f0f4f8"
    separator_height = 2
    padding = 10
    horizontal_padding = 12
    mouse_left_click = do_action, close_current
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
CONF
  dunst -config "$RIG_DIR/dunstrc" >"$RIG_DIR/dunst.log" 2>&1 &
  RIG_DUNST_PID=$!
  rig_wait_for "rig_name_owned org.freedesktop.Notifications" 100 || {
    echo "rig: dunst did not take the notification name" >&2
    cat "$RIG_DIR/dunst.log" >&2
    return 1
  }
}

rig_stop_pid() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  local tries=30
  while kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

rig_stop_dunst() {
  rig_stop_pid "$RIG_DUNST_PID"
  RIG_DUNST_PID=""
  rig_wait_for "! rig_name_owned org.freedesktop.Notifications" 50 || true
}

rig_stop() {
  rig_stop_dunst
  rig_stop_pid "$RIG_X_PID"
  rig_stop_pid "$RIG_BUS_PID"
  RIG_X_PID=""
  RIG_BUS_PID=""
  [ -n "$RIG_DIR" ] && rm -rf "$RIG_DIR"
  RIG_DIR=""
}
