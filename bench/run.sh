#!/usr/bin/env bash
# Builds and runs the toast-rate benchmark inside the desktop rig: first on
# dunst, then on our own test server, each printing the module's rate
# against libnotify's and notify-send's as ratios.
#   bench/run.sh            (extra arguments go to Google Benchmark)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib.sh"
ensure_packages "${BASE_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}"
build_preset native >/dev/null
bench="$root/build/native/bench/brevanote_toast_bench"

source "$root/tests/desktop/rig.sh"
trap rig_stop EXIT
rig_start
profile="$RIG_DIR/profile"
export BREVANOTE_REGISTRY_DIR="$profile/registry" XDG_DATA_HOME="$profile/data"

rig_start_dunst
echo "== on dunst"
timeout 600 "$bench" --server=dunst "$@"
rig_stop_dunst
echo "== on our test server"
timeout 600 "$bench" --server=own "$@"
