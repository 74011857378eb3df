#!/usr/bin/env bash
# One fire-and-forget call of brevanote-toast against one of notify-send,
# on dunst in the desktop rig: RUNS of each, alternating (so that the
# machine's drift falls on both alike), the median wall time of each from
# start to exit, and their ratio in OUT/ratios-tool-call.json.
#   bench/tool_call.sh [OUT] [RUNS]   (default build/bench, 40)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib.sh"
out="${1:-$root/build/bench}"
runs="${2:-40}"
ensure_packages "${BASE_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}" jq
build_preset native >/dev/null
mkdir -p "$out"
tool="$root/build/native/brevanote-toast"

source "$root/tests/desktop/rig.sh"
trap rig_stop EXIT
rig_start >/dev/null
export BREVANOTE_REGISTRY_DIR="$RIG_DIR/profile/registry"
rig_start_dunst >/dev/null

# Microseconds from the start of "$@" to its exit.
time_once() {
  local start end
  start="$(date +%s%N)"
  "$@" >/dev/null
  end="$(date +%s%N)"
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# A first call of each, untimed: the shortcut, the labels file and the
# page cache are then as they are for every later call.
"$tool" warm >/dev/null
notify-send warm
: >"$out/tool-call.txt"
for i in $(seq "$runs"); do
  echo "notify-send $(time_once notify-send "Call $i" "a body")" >>"$out/tool-call.txt"
  echo "brevanote-toast $(time_once "$tool" "Call $i" "a body")" >>"$out/tool-call.txt"
  # dunst keeps at most a screenful: closed between calls, untimed.
  dunstctl close-all
done
ours="$(awk '$1 == "brevanote-toast" {print $2}' "$out/tool-call.txt" | median)"
theirs="$(awk '$1 == "notify-send" {print $2}' "$out/tool-call.txt" | median)"
echo "one call on dunst, median of $runs alternating runs: brevanote-toast ${ours} us, notify-send ${theirs} us"
jq -n --argjson ours "$ours" --argjson theirs "$theirs" \
  '{"tool call: brevanote-toast/notify-send wall time, median": ($ours / $theirs)}' >"$out/ratios-tool-call.json"
