#!/usr/bin/env bash
# The module against libnotify on a real notification server, inside the
# desktop rig: first on dunst, then on our own test server. Each writes
# Google Benchmark's JSON and its ratios into OUT (default build/bench).
#   bench/run.sh [OUT] [Google Benchmark flags]   (scripts/bench passes repetitions)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib.sh"
out="${1:-$root/build/bench}"
shift || true
ensure_packages "${BASE_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}"
build_preset native >/dev/null
mkdir -p "$out"
bench="$root/build/native/bench/brevanote_toast_bench"

source "$root/tests/desktop/rig.sh"
trap rig_stop EXIT
rig_start
profile="$RIG_DIR/profile"
export BREVANOTE_REGISTRY_DIR="$profile/registry" # "APPDATA" goes to the rig's runtime folder

rig_start_dunst
echo "== on dunst"
timeout 900 "$bench" --server=dunst --benchmark_out="$out/desktop-dunst.json" \
  --ratios_out="$out/ratios-desktop-dunst.json" "$@" || [ $? -eq 2 ]
rig_stop_dunst
echo "== on our test server"
timeout 900 "$bench" --server=own --benchmark_out="$out/desktop-own.json" \
  --ratios_out="$out/ratios-desktop-own.json" "$@" || [ $? -eq 2 ]
