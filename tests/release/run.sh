#!/usr/bin/env bash
# The release as a host developer receives it. Builds the release presets
# and installs each into build/install/<preset>, then:
# - the installed DLLs: no debug sections, a .gnu_debuglink to the debug
#   file beside them, the image version and (read back under Wine) the
#   version resource of the project version;
# - the installed header under every compiler and language (check_header.sh),
#   and the code blocks of README.md and docs/hosts.md (check_doc_snippets.sh);
# - examples/ built from each installed tree by the commands of
#   examples/README.md, read out of it and run in a fresh copy of the
#   examples (CMake's find_package and pkg-config natively; CMake, by hand,
#   and a toolchain that finds packages in its roots only, with MinGW), run
#   natively on the desktop rig (the toast activated through dunst) and for
#   x64 and x86 under Wine; and once from the sources with add_subdirectory;
# - hosts for the MSVC ABI (clang, lld-link), C and C++, built through the
#   installed CMake package with Brevanote.lib, run under Wine; and
#   brevanote.hpp compiled for that ABI, its calls all names of Brevanote.lib;
# under Wine against the stand-in service, which raises an event on every
# toast shown (BREVANOTE_STANDIN_EVENT_ON_SHOW). Every host must hear the
# event for the id that ShowToast gave it. One line per check.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../../scripts/lib.sh"
export WINEPREFIX="$ROOT/build/wine/release-prefix"
source "$ROOT/tests/wine/prefix.sh"
source "$ROOT/tests/desktop/rig.sh"
source "$HERE/doc_blocks.sh"
INSTALL="$ROOT/build/install"
WORK="$ROOT/build/release-checks"
RELEASE='C:\release'
# Where the commands of examples/README.md run, as in a checkout.
READMES="$WORK/readme"
STRICT="-Wall -Wextra -pedantic -Werror"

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

# Through the preset's install target: the Windows release presets build
# in the windows presets' folders.
install_preset() {
  local preset="$1"
  build_preset "$preset" >/dev/null && rm -rf "${INSTALL:?}/$preset" &&
    cmake --build --preset "$preset" --target install >/dev/null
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
# A fresh copy of what the commands of examples/README.md use.
fresh_readme_tree() {
  rm -rf "$READMES" && mkdir -p "$READMES" && cp -r "$ROOT/examples" "$ROOT/cmake" "$READMES/"
}

# Runs the block of examples/README.md after the line with $1, edited by
# the sed script $2, with BREVANOTE=$3; CMake takes the strict warnings
# from CFLAGS and CXXFLAGS.
readme_commands() {
  local marker="$1" edit="$2" tree="$3" commands
  commands="$(doc_block "$ROOT/examples/README.md" "$marker" | sed "$edit")"
  [ -n "$commands" ] || { echo "examples/README.md has no block after \"$marker\""; return 1; }
  (cd "$READMES" && BREVANOTE="$tree" CFLAGS="$STRICT" CXXFLAGS="$STRICT" bash -euo pipefail -c "$commands")
}

build_native_examples() {
  local tree="$INSTALL/release-native"
  readme_commands "With CMake:" "" "$tree" &&
    readme_commands "With pkg-config:" "" "$tree"
}

# Runs a native host on the rig, activates its toast through dunst.
run_on_rig() {
  local host="$1" pattern="$2" pid out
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
  heard_own_event "$(cat "$WORK/rig-out")" "$pattern"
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
  local way host
  for way in examples examples-pkgconfig; do
    for host in c_host cpp_host; do
      check "native $host ($way) on dunst" run_on_rig "$READMES/build/$way/$host" "toast <id> activated"
    done
    check "native extended_host ($way) on dunst" run_on_rig "$READMES/build/$way/extended_host" \
      'toast <id> activated "action=open"'
    check "native activator_host ($way) on dunst" run_on_rig "$READMES/build/$way/activator_host" \
      'toast <id> activated "action=open"'
    check "native progress_host ($way) on dunst" run_on_rig "$READMES/build/$way/progress_host" \
      'toast <id> activated "action=open"'
    check "native cpp17_host ($way) on dunst" run_on_rig "$READMES/build/$way/cpp17_host" \
      'toast <id> activated "action=open"'
  done
  rig_stop
}

# -- Windows, under Wine ----------------------------------------------------
build_windows_hosts() {
  local arch="$1" triple="$2"
  local tree="$INSTALL/release-windows-$arch" out="$WORK/windows-$arch"
  rm -rf "$out" && mkdir -p "$out" || return 1
  # The examples with MinGW-w64 as examples/README.md builds them (its
  # commands are for x64): through the installed CMake package, by hand,
  # and with a toolchain that finds packages in its roots only.
  local edit=""
  [ "$arch" = x86 ] && edit="s/x86_64-w64-mingw32-/i686-w64-mingw32-/g; s/x64/x86/g"
  readme_commands "With CMake, through the project's toolchain file" "$edit" "$tree" >/dev/null &&
    readme_commands "By hand (for x86" "$edit" "$tree" || return 1
  grep -rq "lib/libBrevanote\.dll\.a" "$READMES/build/examples-$arch/CMakeFiles" || {
    echo "the CMake package gave the MinGW examples another import library than lib/libBrevanote.dll.a"
    return 1
  }
  readme_commands "A toolchain that keeps packages inside its root" \
    "s|<your toolchain>|$HERE/root_only/mingw-$arch.cmake|; s|build/examples-x64|build/examples-root-only-$arch|" \
    "$tree" >/dev/null || return 1
  # ... where the prefix path alone finds nothing, as the README says.
  if cmake -S "$READMES/examples" -B "$out/root-only-prefix" -DCMAKE_TOOLCHAIN_FILE="$HERE/root_only/mingw-$arch.cmake" \
           -DCMAKE_PREFIX_PATH="$tree" >/dev/null 2>&1; then
    echo "a toolchain that finds packages in its roots only found the tree through CMAKE_PREFIX_PATH"
    return 1
  fi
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
  # brevanote.hpp's calls of the exports, as the MSVC ABI names them (on x86
  # __stdcall's _Name@bytes), are all names that Brevanote.lib defines.
  local object calls missing
  object="$(find "$out/msvc" -name 'hpp_use.cpp.obj' | head -n 1)"
  calls="$("$BREVANOTE_LLVM_NM" --undefined-only --format=just-symbols "$object" | grep -v '^?' |
           grep -E 'Toast|MetroMode|NotificationSetting' | sort -u)" || { echo "no calls of the exports in $object"; return 1; }
  missing="$(comm -23 <(printf '%s\n' "$calls") <("$BREVANOTE_LLVM_NM" --defined-only --format=just-symbols \
             "$tree/lib/Brevanote.lib" 2>/dev/null | sort -u))"
  if [ -n "$missing" ] || [ "$(wc -l <<<"$calls")" -lt 10 ]; then
    echo "brevanote.hpp for the MSVC ABI calls what Brevanote.lib does not define:"
    printf '%s\n' "$missing" "(its calls: $calls)"
    return 1
  fi
  "$triple-w64-mingw32-gcc" -std=c99 -municode -Wall -Wextra -pedantic -Werror -I"$tree/include" \
    "$HERE/version_resource.c" -o "$out/version_resource.exe" -lversion -static &&
    wine_build "$arch" "$ROOT/build/wine-$arch" "$ROOT/build/windows-$arch" BrevanoteStandin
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
    cp "$INSTALL/release-windows-$arch/bin/Brevanote.dll" "$ROOT/build/wine-$arch/BrevanoteStandin.dll" \
       "$out/msvc/msvc_c_host.exe" "$out/msvc/msvc_cpp_host.exe" "$out/version_resource.exe" "$target/" || return 1
  # The examples as examples/README.md builds them, named for the way.
  local way host
  for way in examples examples-mingw examples-root-only; do
    for host in c_host cpp_host extended_host activator_host progress_host cpp17_host; do
      cp "$READMES/build/$way-$arch/$host.exe" "$target/$way-$host.exe" || return 1
    done
  done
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
    local way host
    for way in examples examples-mingw examples-root-only; do
      for host in c_host cpp_host; do
        check "windows-$arch $host (MinGW, $way)" \
          wine_host_hears "$arch" "$wine" 0 "$way-$host.exe" "toast <id> activated"
      done
      check "windows-$arch extended_host (MinGW, $way)" \
        wine_host_hears "$arch" "$wine" 0 "$way-extended_host.exe" 'toast <id> activated "action=open"'
      check "windows-$arch activator_host (MinGW, $way)" \
        wine_host_hears "$arch" "$wine" 0 "$way-activator_host.exe" 'toast <id> activated "action=open"'
      check "windows-$arch progress_host (MinGW, $way)" \
        wine_host_hears "$arch" "$wine" 0 "$way-progress_host.exe" 'toast <id> activated "action=open"'
      check "windows-$arch cpp17_host (MinGW, $way)" \
        wine_host_hears "$arch" "$wine" 0 "$way-cpp17_host.exe" 'toast <id> activated "action=open"'
    done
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
BREVANOTE_LLVM_NM="$(command -v llvm-nm || command -v llvm-nm-14 || true)"
check "installed header under every compiler" "$HERE/check_header.sh" "$INSTALL/release-windows-x64/include"
check "the code blocks of README.md and docs/hosts.md compile" "$HERE/check_doc_snippets.sh" \
  "$INSTALL/release-windows-x64/include"
check "installed libBrevanote.so" "$ROOT/tests/native/check_library_table.sh" "$INSTALL/release-native/lib"
check "windows-x64 installed DLL: stripped, debug link, image version" check_dll_files x64 x86_64-w64-mingw32
check "windows-x86 installed DLL: stripped, debug link, image version" check_dll_files x86 i686-w64-mingw32
check "a fresh copy of examples/ for the commands of its README" fresh_readme_tree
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
