#!/usr/bin/env bash
# The Wine suite: builds the host test programs (the exports through
# LoadLibraryW, and brevanote.hpp's host) and the stand-in service for x64
# and x86, creates a private Wine prefix under build/, registers the
# service there, and runs the host against build/windows-<arch>/Brevanote.dll
# (built beforehand by the windows-x64 and windows-x86 presets).
# Prints one pass/fail line per arch; exits non-zero when one failed.
# Extra arguments go to the host program (for example --gtest_filter=...).
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
export WINEPREFIX="$ROOT/build/wine/prefix"
source "$ROOT/tests/wine/prefix.sh"
source "$ROOT/tests/wine/toast_tool.sh"
TESTS='C:\tests'
# INotificationActivationCallback, whose proxy/stub the activation cases use.
ACTIVATION_IID='{53E31837-6600-4A81-9395-75CFFE746F94}'

install_arch() {
  local arch="$1"
  local target="$WINEPREFIX/drive_c/tests/$arch"
  rm -rf "$target"
  mkdir -p "$target/module"
  # Brevanote.dll alone in its folder: it must need nothing beside it.
  cp "$ROOT/build/windows-$arch/Brevanote.dll" "$target/module/" &&
    cp "$ROOT/build/wine-$arch/brevanote_wine_tests.exe" "$ROOT/build/wine-$arch/BrevanoteStandin.dll" \
       "$ROOT/build/wine-$arch/brevanote_hpp_wine_tests.exe" \
       "$ROOT/build/wine-$arch/BrevanoteActivationPS.dll" "$target/"
}

run_arch() {
  local arch="$1" wine="$2"
  # Programs run from drive C: started from Z: Wine prints "Read access denied".
  (cd "$WINEPREFIX/drive_c/tests/$arch" &&
     timeout 300 "$wine" "$TESTS\\$arch\\brevanote_wine_tests.exe" "${@:3}")
}

# brevanote.hpp's host, which binds Brevanote.dll by its import library:
# the module's folder on its PATH, the service beside it (the one registered).
run_hpp_arch() {
  local arch="$1" wine="$2"
  (cd "$WINEPREFIX/drive_c/tests/$arch" &&
     WINEPATH="$TESTS\\$arch\\module" timeout 300 "$wine" "$TESTS\\$arch\\brevanote_hpp_wine_tests.exe")
}

# The activation cases in which COM starts a server hang for an x86 client
# in a fresh prefix (docs/wine-tests.md): its host starts and hears nothing.
# So an x86 run leaves them out (the in-process case, which checks Activate's
# x86 convention, stays in, and the x64 run starts an x86 host from an x64
# client), unless a filter asks for cases or BREVANOTE_WINE_ACTIVATION=1.
#
# COM's launches and its calls into a running host hung (a client's 120 s
# timed out) when the activation cases ran after the rest of the suite
# (whose thousands of shows and loads the prefix's services then carry),
# and never when they ran first: a whole run takes them first, in a run of
# their own, then the rest.
suite_args=("$@")
x86_suite_args=("$@")
first_args=()
x86_first_args=()
if [ "$#" = 0 ]; then
  first_args=('--gtest_filter=ActivationTest.*')
  suite_args=('--gtest_filter=-ActivationTest.*')
  x86_first_args=('--gtest_filter=ActivationTest.*')
  x86_suite_args=('--gtest_filter=-ActivationTest.*')
  if [ "${BREVANOTE_WINE_ACTIVATION:-0}" != 1 ]; then
    x86_first_args=('--gtest_filter=ActivationTest.*-ActivationTest.ComStarts*:ActivationTest.AClientOfTheOtherArch*:ActivationTest.AClickOnAShownToast*')
  fi
fi

status=0
for arch in x64 x86; do
  if [ ! -f "$ROOT/build/windows-$arch/Brevanote.dll" ]; then
    echo "Wine suite $arch: FAILED (build/windows-$arch/Brevanote.dll is missing)"
    status=1
  elif ! wine_build "$arch" "$ROOT/build/wine-$arch" "$ROOT/build/windows-$arch"; then
    echo "Wine suite $arch: FAILED (build)"
    status=1
  fi
done
[ "$status" = 0 ] || exit 1

if ! wine_fresh_prefix; then
  echo "Wine suite: FAILED (prefix creation)"
  exit 1
fi
# Both arches installed before either runs: the activation cases call
# across arches.
setup_failed=()
for arch in x64 x86; do
  if [ "$arch" = x64 ]; then wine="$WINE_X64" view=/reg:64; else wine="$WINE_X86" view=/reg:32; fi
  if ! install_arch "$arch" || ! wine_register_service "$TESTS\\$arch\\BrevanoteStandin.dll" "$wine" "$view" ||
     ! wine_register_proxy_stub "$ACTIVATION_IID" "$TESTS\\$arch\\BrevanoteActivationPS.dll" "$view"; then
    setup_failed+=("$arch")
  fi
done
if ! wine_wait_for_rpcss 300; then
  echo "Wine suite: rpcss did not start in 300 s; the activation cases will fail" >&2
fi
for arch in x64 x86; do
  if [ "$arch" = x64 ]; then wine="$WINE_X64" view=/reg:64; else wine="$WINE_X86" view=/reg:32; fi
  if [[ " ${setup_failed[*]} " == *" $arch "* ]]; then
    echo "Wine suite $arch: FAILED (setup)"
    status=1
    continue
  fi
  if [ "$arch" = x64 ]; then
    first=("${first_args[@]}") args=("${suite_args[@]}")
  else
    first=("${x86_first_args[@]}") args=("${x86_suite_args[@]}")
  fi
  if { [ "${#first[@]}" = 0 ] || run_arch "$arch" "$wine" "${first[@]}"; } && run_arch "$arch" "$wine" "${args[@]}"; then
    echo "Wine suite $arch: passed"
  else
    echo "Wine suite $arch: FAILED"
    status=1
  fi
  # brevanote.hpp's host and brevanote-toast.exe, unless the run was
  # narrowed to some cases.
  if [ "$#" = 0 ]; then
    if run_hpp_arch "$arch" "$wine"; then
      echo "Wine brevanote.hpp host $arch: passed"
    else
      echo "Wine brevanote.hpp host $arch: FAILED"
      status=1
    fi
    if wine_toast_tool "$arch" "$wine" "$view"; then
      echo "Wine brevanote-toast $arch: passed"
    else
      echo "Wine brevanote-toast $arch: FAILED"
      status=1
    fi
  fi
done
wineserver -k 2>/dev/null || true
exit "$status"
