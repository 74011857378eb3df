# A private Wine prefix with the stand-in service registered in it, shared
# by the Wine suite (run.sh) and the release checks (tests/release/run.sh).
# Sourced, not run; the caller sets ROOT and WINEPREFIX first.

export WINEDEBUG=-all
# No Mono or Gecko installer at prefix creation; no menu builder, which
# Wine starts for every shortcut saved in the Start menu and which holds
# the new .lnk open while a test deletes it (a sharing violation).
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
# With wine32 installed, wine is the 32-bit loader and wine64 the 64-bit one.
WINE_X64=/usr/lib/wine/wine64
WINE_X86=/usr/bin/wine
WINE_JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Builds tests/wine for arch (x64 or x86) in the folder $2, against the
# public header as the module's build in $3 has it; further arguments name
# the targets (default all).
wine_build() {
  local arch="$1" dir="$2" module_build="$3"
  shift 3
  local targets=()
  local target
  for target in "$@"; do targets+=(--target "$target"); done
  cmake -S "$ROOT/tests/wine" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$arch.cmake" \
        -DBREVANOTE_MODULE_BUILD="$module_build" >/dev/null &&
    cmake --build "$dir" -j "$WINE_JOBS" "${targets[@]}"
}

wine_fresh_prefix() {
  # On a heavily loaded machine the prefix's creation now and then fails,
  # or wineboot ends before the 32-bit half is in place and every 32-bit
  # program then fails to load kernel32 (c0000135): it is made again.
  local attempt
  for attempt in 1 2 3; do
    # The old server gone first: a server still exiting refuses a new one.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # A server kept running until the end: each later start takes milliseconds.
    if wineserver -p && "$WINE_X64" wineboot --init >/dev/null 2>&1 &&
       [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ] &&
       [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
      return 0
    fi
    echo "Wine prefix $WINEPREFIX incomplete after wineboot (attempt $attempt)" >&2
  done
  return 1
}

# COM's local servers go through rpcss, whose start in a fresh prefix stays
# pending for minutes on a loaded machine; until it runs, a client that
# asks COM to start a server waits for good. Asks for it and waits until
# it runs, at most $1 seconds.
wine_wait_for_rpcss() {
  local limit="$1" waited=0
  "$WINE_X64" net start rpcss >/dev/null 2>&1 </dev/null &
  until "$WINE_X64" sc query rpcss 2>/dev/null </dev/null | grep -q RUNNING; do
    if [ "$waited" -ge "$limit" ]; then
      return 1
    fi
    sleep 2
    waited=$((waited + 2))
  done
}

# Registers the service DLL at the Windows path $2 for the arch whose Wine
# loader is $3, in the registry view $4 (/reg:64 or /reg:32).
# Wine's activation reads DllPath under ActivatableClassId (the 32-bit view
# for 32-bit processes); COM reads InprocServer32 under HKCR\CLSID.
wine_register_service() {
  local service="$1" wine="$2" view="$3"
  local class
  for class in Windows.UI.Notifications.ToastNotificationManager Windows.UI.Notifications.ToastNotification \
      Windows.Data.Xml.Dom.XmlDocument Windows.Foundation.PropertyValue \
      Windows.UI.Notifications.NotificationData; do
    "$wine" reg add "HKLM\\Software\\Microsoft\\WindowsRuntime\\ActivatableClassId\\$class" \
            /v DllPath /t REG_SZ /d "$service" /f "$view" >/dev/null || return 1
  done
  # The shell's application visibility, in process.
  local visibility="HKCR\\CLSID\\{7E5FE3D9-985F-4908-91F9-EE19F9FD1514}\\InprocServer32"
  "$wine" reg add "$visibility" /ve /t REG_SZ /d "$service" /f "$view" >/dev/null &&
    "$wine" reg add "$visibility" /v ThreadingModel /t REG_SZ /d Both /f "$view" >/dev/null
}

# Registers the activation tests' proxy/stub DLL at the Windows path $2 for
# the interface IID $1, in the registry view $3, where COM looks for it
# (HKCR, i.e. HKLM\Software\Classes: Wine 8 reads no per-user classes).
# Its class is the interface's IID.
wine_register_proxy_stub() {
  local iid="$1" dll="$2" view="$3"
  "$WINE_X64" reg add "HKCR\\Interface\\$iid\\ProxyStubClsid32" /ve /t REG_SZ /d "$iid" /f "$view" >/dev/null &&
    "$WINE_X64" reg add "HKCR\\CLSID\\$iid\\InprocServer32" /ve /t REG_SZ /d "$dll" /f "$view" >/dev/null &&
    "$WINE_X64" reg add "HKCR\\CLSID\\$iid\\InprocServer32" /v ThreadingModel /t REG_SZ /d Both /f "$view" >/dev/null
}
