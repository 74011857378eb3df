#!/usr/bin/env bash
# Compares the export and import tables of both built DLLs with what hosts
# rely on: exactly the undecorated exports of both interfaces, and system DLLs only.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"

expected_exports="DllMain GetLastToastErrorText GetNotificationSetting GetToastCapabilities HideToast InitializeToasts InitializeToastsWithOptions IsLaunchedByToast IsMetroMode RemoveAllToasts RemoveToast RemoveToastGroup RemoveToastsByTag ShowToast ShowToastWithContent UnInitializeToasts UpdateToastProgress"
allowed_imports="KERNEL32.dll msvcrt.dll ADVAPI32.dll ole32.dll OLEAUT32.dll SHLWAPI.dll USER32.dll SHELL32.dll
api-ms-win-core-winrt-l1-1-0.dll api-ms-win-core-winrt-string-l1-1-0.dll"

status=0
for arch in x64:x86_64 x86:i686; do
  name="${arch%%:*}"
  tool="${arch##*:}-w64-mingw32-objdump"
  dll="$ROOT/build/windows-$name/Brevanote.dll"
  if [ ! -f "$dll" ]; then
    echo "missing $dll"
    status=1
    continue
  fi
  table="$("$tool" -p "$dll")"
  exports="$(printf '%s\n' "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
             sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ' | sed 's/ $//')"
  if [ "$exports" != "$expected_exports" ]; then
    echo "windows-$name exports: '$exports', expected '$expected_exports'"
    status=1
  fi
  while read -r import; do
    [ -n "$import" ] || continue
    if ! grep -qix "$import" <<<"$(printf '%s\n' $allowed_imports)"; then
      echo "windows-$name imports a non-system DLL: $import"
      status=1
    fi
  done < <(printf '%s\n' "$table" | sed -n 's/^\s*DLL Name: //p')
  [ "$status" = 0 ] && echo "windows-$name: exports and imports as expected"
done
exit "$status"
