#!/usr/bin/env bash
# brevanote-toast through its paths: help, bad arguments, a toast hidden when
# the wait ends, one that times out on the stand-in, and failures that say
# which call failed, in which step, with which code.
set -uo pipefail
tool="$1"
failed=0
# The stand-in's registry and APPDATA in a folder of this run's own.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
unset APPDATA BREVANOTE_REGISTRY_DIR
# No session bus: the stand-in shows its toasts on the terminal.
export DBUS_SESSION_BUS_ADDRESS="disabled:"
# The module's thread-locals live in a block that the loader allocates when a
# thread first touches them (the module is dlopen()ed). LeakSanitizer treats
# what the loader allocates as reachable, but GCC 12's runtime also follows
# __tls_get_addr to find that block, guessing its size from a header that
# glibc 2.34 and later no longer write; a wrong guess crashes the leak check.
# Without that interception the block is still a root through the loader rule,
# and the static thread-locals are scanned as usual.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"

# label, wanted status, pattern the output must hold, command...; the output
# must not match $refuse when that is set.
expect() {
  local label="$1" wanted="$2" pattern="$3"
  shift 3
  local out status
  out="$("$@" 2>&1)"
  status=$?
  if [ "$status" != "$wanted" ] || ! grep -qE -- "$pattern" <<<"$out" ||
    { [ -n "${refuse:-}" ] && grep -qE -- "$refuse" <<<"$out"; }; then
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

expect "image path too long" 5 \
  "^brevanote-toast: ShowToast failed with 0x8007007A .*building the toast's content: the image path is too long" \
  "$tool" --image "$long_path"

# InitializeToasts: each code with its own step and meaning, never another
# call's explanation nor a bare "refused".
refuse="image|the platform refused"
init="^brevanote-toast: InitializeToasts failed with"
expect "APPDATA too long" 4 \
  "$init 0x8007007A \(ERROR_INSUFFICIENT_BUFFER\) while composing the Start-menu shortcut's path: APPDATA .* 260 characters" \
  env APPDATA="/$(printf 'a%.0s' $(seq 270))" "$tool" --wait 0
expect "APPDATA empty" 4 "$init 0x80070057 \(E_INVALIDARG\) while composing .*APPDATA is absent or empty" \
  env APPDATA= "$tool" --wait 0
expect "name climbing out" 4 "$init 0x80070057 .*'\.\.' segment" "$tool" --shortcut "../Elsewhere" --wait 0
expect "Programs folder missing" 4 \
  "$init 0x80070003 \(ERROR_PATH_NOT_FOUND\) while writing the Start-menu shortcut: a folder on its path does not exist" \
  env APPDATA="$scratch/no such folder" "$tool" --wait 0
expect "name too long for the file system" 4 \
  "$init 0x800700A1 \(ERROR_BAD_PATHNAME\) while writing the Start-menu shortcut: the path is not valid" \
  "$tool" --shortcut "$(printf 'n%.0s' $(seq 300))" --wait 0
programs="$scratch/data/brevanote/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
mkdir -p "$scratch/outside" "$programs" && ln -s "$scratch/outside" "$programs/link"
expect "shortcut through a link" 4 \
  "$init 0x8007112B \(ERROR_REPARSE_POINT_ENCOUNTERED\) while writing the Start-menu shortcut: a link inside" \
  "$tool" --shortcut "link/planted" --wait 0
unset refuse
exit "$failed"
