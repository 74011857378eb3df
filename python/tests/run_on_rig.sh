#!/usr/bin/env bash
# Runs the Python package's tests with pytest inside the desktop rig: first
# with dunst on the private bus (the cases marked dunst), then with our own
# test server, which each case starts (the rest, the layout checks among
# them). With a build folder, the tree's package on that build's
# libBrevanote.so; without, the package installed in BREVANOTE_PACKAGE_PATH
# on the library it ships.
#   python/tests/run_on_rig.sh build/native
#   BREVANOTE_PACKAGE_PATH=DIR python/tests/run_on_rig.sh
# A sanitizer build's library needs its runtime loaded first, in pytest's
# processes alone (not in the rig's dunst):
#   BREVANOTE_PYTEST_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libstdc++.so)" \
#     ASAN_OPTIONS=detect_leaks=0 python/tests/run_on_rig.sh build/native-asan
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -gt 0 ]; then
  BREVANOTE_LIBRARY="$(cd "$1" && pwd)/libBrevanote.so.0"
  export BREVANOTE_LIBRARY
else
  unset BREVANOTE_LIBRARY
fi
# shellcheck source=../../tests/desktop/rig.sh
source "$here/../../tests/desktop/rig.sh"
trap rig_stop EXIT
trap 'exit 1' INT TERM

# Debian's python3 holds python3-pytest, python3-dbus and python3-gi,
# whichever Python comes first on the PATH.
python=/usr/bin/python3
pytest() {
  LD_PRELOAD="${BREVANOTE_PYTEST_PRELOAD:-}" timeout 300 "$python" -m pytest -q -p no:cacheprovider "$here" "$@"
}

if ! rig_start; then
  echo "desktop rig: could not start the private bus and X server"
  exit 1
fi
failed=0
if rig_start_dunst; then
  BREVANOTE_RIG=dunst pytest -m dunst || failed=1
else
  failed=1
fi
rig_stop_dunst
BREVANOTE_RIG=server pytest -m "not dunst" || failed=1
exit "$failed"
