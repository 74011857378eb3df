#!/usr/bin/env bash
# The release as a host developer receives it. Builds the release presets
# and installs each into build/install/<preset>, then:
# - the installed DLLs: no debug sections, a .gnu_debuglink to the debug
#   file beside them, the image version and (read back under Wine) the
#   version resource of the project version;
# - the installed header under every compiler and language (check_header.sh);
# - examples/ built from each installed tree with find_package(Brevanote)
#   (and once from the sources with add_subdirectory),
#   natively also with pkg-config, run natively on the desktop rig (the
#   toast activated through dunst) and for x64 and x86 under Wine;
# - hosts for the MSVC ABI (clang, lld-link), C and C++, built through the
#   installed CMake package with Brevanote.lib, run under Wine;
# under Wine against the stand-in service, which raises an event on every
# toast shown (BREVANOTE_STANDIN_EVENT_ON_SHOW). Every host must hear the
# event for the id that ShowToast gave it. One line per check.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../../scripts/lib.sh"
export WINEPREFIX="$ROOT/build/wine/release-prefix"
source "$ROOT/tests/wine/prefix.sh"
source "$ROOT/tests/desktop/rig.sh"
INSTALL="$ROOT/build/install"
WORK="$ROOT/build/release-checks"
RELEASE='C:\release'

failed=0
check() {
  local label="$1"
  shift
  local out
  if out="$("$@" 2>&1)"; then
    echo "ok   $label"
  else
    echo "FAIL $label"
    sed 's/^/    /' <<<"$out"
    failed=1
  fi
}

install_preset() {
  local preset="$1"
  build_preset "$preset" >/dev/null && rm -rf "${INSTALL:?}/$preset" &&
    cmake --install "$ROOT/build/$preset" >/dev/null
}

header_version() {
  sed -n "s/^#define BREVANOTE_VERSION_$2 \\([0-9]*\\)$/\\1/p" "$1/include/brevanote_version.h"
}

# The output $1 of a host says "shown <id>" and, for the same id, the
# event line $2 with <id> in it.
heard_own_event() {
  local out="$1" pattern="$2"
  local id
  id="$(sed -n 's/^shown \(toast \)\{0,1\}\([0-9]*\)$/\2/p' <<<"$out")"
  [ -n "$id" ] && grep -qx "${pattern//<id>/$id}" <<<"$out" || {
    echo "wanted 'shown <id>' and '$pattern'; the host printed:"
    printf '%s\n' "$out"
    return 1
  }
}

# -- the installed DLL -------------------------------------------------------
check_dll_files() {
  local arch="$1" tool="$2"
  local tree="$INSTALL/release-windows-$arch"
  local dll="$tree/bin/Brevanote.dll"
  local sections
  sections="$("$tool-objdump" -h "$dll")" || return 1
  if grep -q ' \.debug_' <<<"$sections"; then
    echo "bin/Brevanote.dll keeps debug sections"
    return 1
  fi
  "$tool-objcopy" --dump-section .gnu_debuglink="$WORK/debuglink-$arch" "$dll" "$WORK/scratch-$arch.dll" &&
    [ "$(tr -d '\0' <"$WORK/debuglink-$arch" | head -c 19)" = "Brevanote.dll.debug" ] || {
    echo "bin/Brevanote.dll has no .gnu_debuglink to Brevanote.dll.debug"
    return 1
  }
  grep -q ' \.debug_info' <<<"$("$tool-objdump" -h "$tree/bin/Brevanote.dll.debug")" || {
    echo "bin/Brevanote.dll.debug holds no debug information"
    return 1
  }
  local header
  header="$("$tool-objdump" -p "$dll")"
  local major minor
  major="$(sed -n 's/^MajorImageVersion\s*//p' <<<"$header")"
  minor="$(sed -n 's/^MinorImageVersion\s*//p' <<<"$header")"
  if [ "$major.$minor" != "$(header_version "$tree" MAJOR).$(header_version "$tree" MINOR)" ]; then
    echo "image version $major.$minor differs from the header's"
    return 1
  fi
}

# -- native -----------------------------------------------------------------
build_native_examples() {
  local tree="$INSTALL/release-native"
  cmake -S "$ROOT/examples" -B "$WORK/examples-native" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$tree" -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic -Werror" \
        -DCMAKE_CXX_FLAGS="-Wall -Wextra -pedantic -Werror" >/dev/null &&
    cmake --build "$WORK/examples-native" || return 1
  # Once the way a Makefile would: flags from pkg-config alone.
  local pc="PKG_CONFIG_PATH=$tree/lib/pkgconfig"
  local cflags libs libdir
  cflags="$(env "$pc" pkg-config --cflags brevanote)" && libs="$(env "$pc" pkg-config --libs brevanote)" &&
    libdir="$(env "$pc" pkg-config --variable=libdir brevanote)" || return 1
  # shellcheck disable=SC2086 # pkg-config's words
  gcc -std=c11 -Wall -Wextra -pedantic -Werror $cflags "$ROOT/examples/c_host.c" -o "$WORK/c_host_pkgconfig" \
      $libs -Wl,-rpath,"$libdir"
}

# Runs a native host on the rig, activates its toast through dunst.
run_on_rig() {
  local host="$1" pid out
  dunstctl close-all
  "$host" >"$WORK/rig-out" 2>"$WORK/rig-err" &
  pid=$!
  if ! rig_wait_for '[ "$(dunstctl count displayed)" = 1 ]' 100; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "the toast did not reach dunst"
    cat "$WORK/rig-out" "$WORK/rig-err"
    return 1
  fi
  dunstctl action 0
  timeout 30 tail --pid="$pid" -f /dev/null
  wait "$pid" || { echo "exit status $?"; cat "$WORK/rig-out" "$WORK/rig-err"; return 1; }
  heard_own_event "$(cat "$WORK/rig-out")" "toast <id> activated"
}

run_native() {
  # A private profile for the registry in files; "APPDATA" and its Programs
  # folder go to the rig's runtime folder.
  export BREVANOTE_REGISTRY_DIR="$WORK/native-profile/registry"
  rm -rf "$WORK/native-profile"
  if ! rig_start || ! rig_start_dunst; then
    echo "FAIL the desktop rig did not start"
    failed=1
    return
  fi
  check "native C example (find_package) on dunst" run_on_rig "$WORK/examples-native/c_host"
  check "native C++ example (find_package) on dunst" run_on_rig "$WORK/examples-native/cpp_host"
  check "native C example (pkg-config) on dunst" run_on_rig "$WORK/c_host_pkgconfig"
  rig_stop
}

# -- Windows, under Wine ----------------------------------------------------
build_windows_hosts() {
  local arch="$1" triple="$2"
  local tree="$INSTALL/release-windows-$arch" out="$WORK/windows-$arch"
  rm -rf "$out" && mkdir -p "$out" || return 1
  # The examples with MinGW-w64, through the installed CMake package;
  # -static keeps the MinGW runtime DLLs away.
  cmake -S "$ROOT/examples" -B "$out/examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$arch.cmake" -DCMAKE_PREFIX_PATH="$tree" \
        -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic -Werror" -DCMAKE_CXX_FLAGS="-Wall -Wextra -pedantic -Werror" \
        -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null &&
    cmake --build "$out/examples" || return 1
  grep -q "lib/libBrevanote\.dll\.a" "$out/examples/build.ninja" || {
    echo "the CMake package gave the MinGW examples another import library than lib/libBrevanote.dll.a"
    return 1
  }
  # The MSVC ABI: clang and lld-link through the installed CMake package,
  # which must pick Brevanote.lib; kernel32 from a .def of the three
  # functions the hosts call (decorated on x86).
  local machine=i386:x86-64 kill_at="" write=WriteFile std_handle=GetStdHandle exit_process=ExitProcess
  if [ "$arch" = x86 ]; then
    machine=i386 kill_at=-k write=WriteFile@20 std_handle=GetStdHandle@4 exit_process=ExitProcess@4
  fi
  printf 'LIBRARY KERNEL32.dll\nEXPORTS\n  %s\n  %s\n  %s\n' "$std_handle" "$write" "$exit_process" >"$out/kernel32.def"
  "$BREVANOTE_LLVM_DLLTOOL" -m "$machine" $kill_at -d "$out/kernel32.def" -l "$out/kernel32.lib" || return 1
  cmake -S "$HERE/msvc" -B "$out/msvc" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVANOTE_MSVC_TRIPLE="$triple" \
        -DCMAKE_TOOLCHAIN_FILE="$HERE/msvc/toolchain.cmake" -DCMAKE_PREFIX_PATH="$tree" \
        -DKERNEL32_LIBRARY="$out/kernel32.lib" >/dev/null &&
    cmake --build "$out/msvc" || return 1
  if ! grep -q "lib/Brevanote\.lib" "$out/msvc/build.ninja" || grep -q "libBrevanote\.dll\.a" "$out/msvc/build.ninja"; then
    echo "the CMake package gave the MSVC-ABI hosts another import library than lib/Brevanote.lib"
    return 1
  fi
  "$triple-w64-mingw32-gcc" -std=c99 -municode -Wall -Wextra -pedantic -Werror -I"$tree/include" \
    "$HERE/version_resource.c" -o "$out/version_resource.exe" -lversion -static &&
    wine_build "$arch" "$WORK/wine-$arch" "$ROOT/build/release-windows-$arch" BrevanoteStandin
}

# A host project with Brevanote's sources added by add_subdirectory links
# the target (x86, where the import library's names matter).
build_subdirectory_host() {
  local out="$WORK/subdirectory-x86"
  rm -rf "$out" &&
    cmake -S "$HERE/subdirectory" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86.cmake" -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null &&
    cmake --build "$out" -j "$JOBS" --target c_host cpp_host
}

# Copies what runs under Wine into C:\release\<arch> of the prefix.
stage_windows() {
  local arch="$1"
  local target="$WINEPREFIX/drive_c/release/$arch" out="$WORK/windows-$arch"
  rm -rf "$target" && mkdir -p "$target" &&
    cp "$INSTALL/release-windows-$arch/bin/Brevanote.dll" "$WORK/wine-$arch/BrevanoteStandin.dll" \
       "$out/examples/c_host.exe" "$out/examples/cpp_host.exe" "$out/msvc/msvc_c_host.exe" "$out/msvc/msvc_cpp_host.exe" \
       "$out/version_resource.exe" "$target/"
}

# Runs C:\release\<arch>\<program> with the event raised on show; prints
# its output without carriage returns.
run_wine() {
  local arch="$1" wine="$2" event="$3" program="$4"
  shift 4
  (cd "$WINEPREFIX/drive_c/release/$arch" &&
     BREVANOTE_STANDIN_EVENT_ON_SHOW="$event" timeout 120 "$wine" "$RELEASE\\$arch\\$program" "$@") | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

wine_host_hears() {
  local arch="$1" wine="$2" event="$3" program="$4" pattern="$5"
  local out
  out="$(run_wine "$arch" "$wine" "$event" "$program")" || { echo "exit status $?:"; printf '%s\n' "$out"; return 1; }
  heard_own_event "$out" "$pattern"
}

run_windows() {
  if ! wine_fresh_prefix; then
    echo "FAIL Wine prefix creation"
    failed=1
    return
  fi
  local arch wine view
  for arch in x64 x86; do
    if [ "$arch" = x64 ]; then wine="$WINE_X64" view=/reg:64; else wine="$WINE_X86" view=/reg:32; fi
    if ! stage_windows "$arch" || ! wine_register_service "$RELEASE\\$arch\\BrevanoteStandin.dll" "$wine" "$view"; then
      echo "FAIL windows-$arch: setup under Wine"
      failed=1
      continue
    fi
    check "windows-$arch version resource read back" run_wine "$arch" "$wine" "" version_resource.exe \
      "$RELEASE\\$arch\\Brevanote.dll"
    check "windows-$arch C example (MinGW, find_package)" \
      wine_host_hears "$arch" "$wine" 0 c_host.exe "toast <id> activated"
    check "windows-$arch C++ example (MinGW, find_package)" \
      wine_host_hears "$arch" "$wine" 0 cpp_host.exe "toast <id> activated"
    check "windows-$arch C host (MSVC ABI, find_package, Brevanote.lib)" \
      wine_host_hears "$arch" "$wine" 1 msvc_c_host.exe "event <id> 1"
    check "windows-$arch C++ host (MSVC ABI, find_package, Brevanote.lib)" \
      wine_host_hears "$arch" "$wine" 2 msvc_cpp_host.exe "event <id> 2"
  done
  wineserver -k 2>/dev/null || true
}

mkdir -p "$WORK"
for preset in release-native release-windows-x64 release-windows-x86; do
  check "build and install $preset" install_preset "$preset"
done
BREVANOTE_LLVM_DLLTOOL="$(command -v llvm-dlltool || command -v llvm-dlltool-14 || true)"
check "installed header under every compiler" "$HERE/check_header.sh" "$INSTALL/release-windows-x64/include"
check "installed libBrevanote.so" "$ROOT/tests/native/check_library_table.sh" "$INSTALL/release-native/lib"
check "windows-x64 installed DLL: stripped, debug link, image version" check_dll_files x64 x86_64-w64-mingw32
check "windows-x86 installed DLL: stripped, debug link, image version" check_dll_files x86 i686-w64-mingw32
check "native examples built from the installed tree" build_native_examples
run_native
check "windows-x64 hosts built from the installed tree" build_windows_hosts x64 x86_64
check "windows-x86 hosts built from the installed tree" build_windows_hosts x86 i686
check "windows-x86 hosts built with add_subdirectory" build_subdirectory_host
run_windows

if [ "$failed" != 0 ]; then
  echo "release checks: FAILED"
  exit 1
fi
echo "release checks: passed"
