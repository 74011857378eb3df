#!/usr/bin/env bash
# The dynamic table of the built libBrevanote.so, as a host's loader sees
# it: exactly the exports of both interfaces defined, the SONAME libBrevanote.so.MAJOR,
# no library needed beyond the C and C++ runtimes and the session bus, and
# none of the tests' access to the stand-in among its symbols.
# Arguments: build folders (default build/native and build/release-native).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"

expected_exports="GetLastToastErrorText GetNotificationSetting GetToastCapabilities HideToast InitializeToasts InitializeToastsWithOptions IsLaunchedByToast IsMetroMode RemoveAllToasts RemoveToast RemoveToastGroup RemoveToastsByTag ShowToast ShowToastWithContent UnInitializeToasts UpdateToastProgress"
allowed_needed="libsdbus-c++.so.1 libsystemd.so.0 libstdc++.so.6 libm.so.6 libgcc_s.so.1 libc.so.6
ld-linux-x86-64.so.2"

builds=("$@")
[ "${#builds[@]}" -gt 0 ] || builds=("$ROOT/build/native" "$ROOT/build/release-native")

status=0
for build in "${builds[@]}"; do
  library="$(find "$build" -maxdepth 1 -name 'libBrevanote.so.*' -type f | head -n 1)"
  if [ -z "$library" ]; then
    echo "no libBrevanote.so.* in $build"
    status=1
    continue
  fi
  name="$(basename "$library")"
  exports="$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')"
  if [ "$exports" != "$expected_exports" ]; then
    echo "$name in $build exports: '$exports', expected '$expected_exports'"
    status=1
  fi
  # Nothing of the tests' access to the stand-in (the scenes' setters, the
  # registry's test access, installing an observer or a presenter): the
  # product never calls it, and the link leaves it out.
  leftovers="$(nm -C "$library" | grep -E ' standin::(Set[A-Z]|Install|Reset|Clear|(Create|Delete|Write|Read)Registry|RegistryKeyExists)' || true)"
  if [ -n "$leftovers" ]; then
    echo "$name in $build holds the tests' access to the stand-in:"
    sed 's/^/    /' <<<"$leftovers"
    status=1
  fi
  dynamic="$(readelf -d "$library")"
  soname="$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dynamic")"
  if [ "$soname" != "$name" ] || [[ ! "$soname" =~ ^libBrevanote\.so\.[0-9]+$ ]]; then
    echo "$name in $build has SONAME '$soname', expected libBrevanote.so.MAJOR, the file's own name"
    status=1
  fi
  if [ "$(readlink "$build/libBrevanote.so")" != "$name" ]; then
    echo "$build/libBrevanote.so does not link to $name"
    status=1
  fi
  while read -r needed; do
    if ! grep -qxF "$needed" <<<"$(printf '%s\n' $allowed_needed)"; then
      echo "$name in $build needs $needed"
      status=1
    fi
  done < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
  [ "$status" = 0 ] && echo "$name in ${build#"$ROOT"/}: exports, SONAME and needed libraries as expected"
done
exit "$status"
