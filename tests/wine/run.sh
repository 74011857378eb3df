#!/usr/bin/env bash
# The Wine suite: builds the host test program and the stand-in service for
# x64 and x86, creates a private Wine prefix under build/, registers the
# service there, and runs the host against build/windows-<arch>/Brevanote.dll
# (built beforehand by the windows-x64 and windows-x86 presets).
# Prints one pass/fail line per arch; exits non-zero when one failed.
# Extra arguments go to the host program (for example --gtest_filter=...).
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

export WINEPREFIX="$ROOT/build/wine/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer at prefix creation.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# With wine32 installed, wine is the 32-bit loader and wine64 the 64-bit one.
WINE_X64=/usr/lib/wine/wine64
WINE_X86=/usr/bin/wine
TESTS='C:\tests'

build_arch() {
  local arch="$1"
  local dir="$ROOT/build/wine-$arch"
  cmake -S "$ROOT/tests/wine" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$arch.cmake" >/dev/null &&
    cmake --build "$dir" -j "$JOBS"
}

fresh_prefix() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # A server kept running until the end: each later start takes milliseconds.
  wineserver -p || return 1
  "$WINE_X64" wineboot --init >/dev/null 2>&1
}

# Wine's activation reads DllPath under ActivatableClassId (the 32-bit view
# for 32-bit processes); COM reads InprocServer32 under HKCR\CLSID.
register_arch() {
  local arch="$1" wine="$2" view="$3"
  local service="$TESTS\\$arch\\BrevanoteStandin.dll"
  local class
  for class in Windows.UI.Notifications.ToastNotificationManager Windows.UI.Notifications.ToastNotification; do
    "$wine" reg add "HKLM\\Software\\Microsoft\\WindowsRuntime\\ActivatableClassId\\$class" \
            /v DllPath /t REG_SZ /d "$service" /f "$view" >/dev/null || return 1
  done
  # The shell's application visibility, in process.
  local visibility="HKCR\\CLSID\\{7E5FE3D9-985F-4908-91F9-EE19F9FD1514}\\InprocServer32"
  "$wine" reg add "$visibility" /ve /t REG_SZ /d "$service" /f "$view" >/dev/null &&
    "$wine" reg add "$visibility" /v ThreadingModel /t REG_SZ /d Both /f "$view" >/dev/null
}

install_arch() {
  local arch="$1"
  local target="$WINEPREFIX/drive_c/tests/$arch"
  rm -rf "$target"
  mkdir -p "$target/module"
  # Brevanote.dll alone in its folder: it must need nothing beside it.
  cp "$ROOT/build/windows-$arch/Brevanote.dll" "$target/module/" &&
    cp "$ROOT/build/wine-$arch/brevanote_wine_tests.exe" "$ROOT/build/wine-$arch/BrevanoteStandin.dll" "$target/"
}

run_arch() {
  local arch="$1" wine="$2"
  # Programs run from drive C: started from Z: Wine prints "Read access denied".
  (cd "$WINEPREFIX/drive_c/tests/$arch" &&
     timeout 300 "$wine" "$TESTS\\$arch\\brevanote_wine_tests.exe" "${@:3}")
}

status=0
for arch in x64 x86; do
  if [ ! -f "$ROOT/build/windows-$arch/Brevanote.dll" ]; then
    echo "Wine suite $arch: FAILED (build/windows-$arch/Brevanote.dll is missing)"
    status=1
  elif ! build_arch "$arch"; then
    echo "Wine suite $arch: FAILED (build)"
    status=1
  fi
done
[ "$status" = 0 ] || exit 1

if ! fresh_prefix; then
  echo "Wine suite: FAILED (prefix creation)"
  exit 1
fi
for arch in x64 x86; do
  if [ "$arch" = x64 ]; then wine="$WINE_X64" view=/reg:64; else wine="$WINE_X86" view=/reg:32; fi
  if ! install_arch "$arch" || ! register_arch "$arch" "$wine" "$view"; then
    echo "Wine suite $arch: FAILED (setup)"
    status=1
    continue
  fi
  if run_arch "$arch" "$wine" "$@"; then
    echo "Wine suite $arch: passed"
  else
    echo "Wine suite $arch: FAILED"
    status=1
  fi
done
wineserver -k 2>/dev/null || true
exit "$status"
