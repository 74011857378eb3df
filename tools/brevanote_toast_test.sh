#!/usr/bin/env bash
# brevanote-toast through its paths: help, bad arguments, a toast hidden when
# the wait ends, one that times out on the stand-in, and a refused image path.
set -uo pipefail
tool="$1"
failed=0
# No session bus: the stand-in shows its toasts on the terminal.
export DBUS_SESSION_BUS_ADDRESS="disabled:"
# LeakSanitizer of GCC 12 crashes scanning the thread-local blocks of the
# libraries that a dlopen()ed module brings (the session bus's among them).
# Without thread-locals as roots it can only report more, never less.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}use_tls=0"

# label, wanted status, pattern the output must hold, command...
expect() {
  local label="$1" wanted="$2" pattern="$3"
  shift 3
  local out status
  out="$("$@" 2>&1)"
  status=$?
  if [ "$status" != "$wanted" ] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL $label: status $status, wanted $wanted and /$pattern/"
    sed 's/^/    /' <<<"$out"
    failed=1
  else
    echo "ok   $label"
  fi
}

long_path="$(printf 'p%.0s' $(seq 252))"

expect "help" 0 "Exit status" "$tool" --help
expect "unknown argument" 2 "unknown argument '--frobnicate'" "$tool" --frobnicate
expect "missing value" 2 "--title needs a value" "$tool" --title
expect "wait that is no number" 2 "--wait needs a number" "$tool" --wait soon
expect "negative wait" 2 "--wait needs a number" "$tool" --wait -1
expect "invalid UTF-8" 2 "argument 2 is not valid UTF-8" "$tool" --title $'\xff'
expect "hidden when the wait ends" 0 "^shown 1$" \
  env BREVANOTE_STANDIN_DISPLAY_MS=60000 "$tool" --title "Tea is ready" --body "Grüße" --wait 0.2
expect "says where toasts go" 0 "toasts go to this terminal: no session bus" "$tool" --wait 0
expect "shown on the terminal" 0 "\| Tea is ready" \
  env BREVANOTE_STANDIN_DISPLAY_MS=60000 "$tool" --title "Tea is ready" --wait 0
expect "times out on the stand-in" 11 "^dismissed 1$" \
  env BREVANOTE_STANDIN_DISPLAY_MS=50 "$tool" --title T --body B --image /tmp/cat.png --wait 30
expect "image path too long" 5 "ShowToast failed with 0x8007007A" "$tool" --image "$long_path"
exit "$failed"
