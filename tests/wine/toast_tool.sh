#!/usr/bin/env bash
# brevanote-toast.exe under Wine, beside the real Brevanote.dll, in the
# suite's prefix with the stand-in service registered: what it imports, the
# command line through MinGW's getopt_long, the settings root key that it
# creates, a toast left up or waited for, removal, the setting, and no
# notification service. Sourced by run.sh after prefix.sh, which set
# WINEPREFIX and the service's registration.
#   wine_toast_tool ARCH WINE VIEW
wine_toast_tool() {
  local arch="$1" wine="$2" view="$3"
  local folder="$WINEPREFIX/drive_c/tests/$arch/tool"
  local exe="C:\\tests\\$arch\\tool\\brevanote-toast.exe"
  local failed=0
  rm -rf "$folder" && mkdir -p "$folder" &&
    cp "$ROOT/build/windows-$arch/Brevanote.dll" "$ROOT/build/windows-$arch/brevanote-toast.exe" "$folder/" ||
    return 1

  local objdump=x86_64-w64-mingw32-objdump
  [ "$arch" = x86 ] && objdump=i686-w64-mingw32-objdump
  local imports
  imports="$("$objdump" -p "$folder/brevanote-toast.exe" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')"
  if [ "$imports" != "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ]; then
    echo "FAIL $arch tool imports: $imports"
    failed=1
  fi

  # label, wanted status, pattern the output must hold, arguments...
  tool_expect() {
    local label="$1" wanted="$2" pattern="$3"
    shift 3
    local out status
    out="$(cd "$folder" && timeout 60 env ${on_show:+BREVANOTE_STANDIN_EVENT_ON_SHOW=$on_show} \
      ${refuse:+"BREVANOTE_STANDIN_REFUSE_SHOWS=$refuse"} ${refuse_code:+"BREVANOTE_STANDIN_REFUSE_CODE=$refuse_code"} \
      "$wine" "$exe" "$@" 2>&1)"
    status=$?
    out="$(tr -d '\r' <<<"$out")"
    if [ "$status" != "$wanted" ] || ! grep -qE -- "$pattern" <<<"$out"; then
      echo "FAIL $arch tool $label: status $status, wanted $wanted and /$pattern/"
      sed 's/^/    /' <<<"$out"
      failed=1
    else
      echo "ok   $arch tool $label"
    fi
  }
  local root='HKCU\Software\ZalvorinkLab\protected\TXD13'
  "$wine" reg delete "$root" /f >/dev/null 2>&1

  tool_expect "version" 0 "^brevanote-toast [0-9.]+$" --version
  tool_expect "unknown option" 1 "unknown argument '--frobnicate'" --frobnicate
  tool_expect "missing value" 1 "-t needs a value" T -t
  tool_expect "long option's missing value" 1 "^brevanote-toast: --urgency needs a value" T --urgency
  tool_expect "action without a label" 1 "^brevanote-toast: --action needs a label, not 'retry='" -A retry= T
  tool_expect "flag given a value" 1 "^brevanote-toast: --transient takes no value, not 'yes'" --transient=yes T
  tool_expect "value after =" 1 "--urgency is low, normal or critical, not 'high'" --urgency=high T
  tool_expect "options after SUMMARY" 1 "at most 5 actions" T -A a -A b -A c -A d -A e -Af
  tool_expect "no summary, as notify-send" 1 "No summary specified" -u low
  tool_expect "a hint that is no hint" 1 "Invalid hint syntax specified" -h urgency:2 T
  tool_expect "left up, nothing printed" 0 "^$" "Grüße" "東京"
  tool_expect "left up, an id printed" 0 "^shown [0-9]+$" --status "Grüße" "東京"
  if "$wine" reg query "$root\\Brevanote" /v LnkName 2>/dev/null | tr -d '\r' | grep -q 'Brevanote Toast.lnk'; then
    echo "ok   $arch tool creates the settings root key, and the module remembers its shortcut"
  else
    echo "FAIL $arch tool: no LnkName under $root\\Brevanote"
    failed=1
  fi
  tool_expect "the id alone, with its tag" 0 "^backup$" -p --tag backup --group nightly -u critical --silent \
    --attribution "via cron" -A "retry=Retry" --launch open --scenario reminder -t 5000 --duration long \
    --wait=0 "Backup" "failed"
  tool_expect "hidden when the wait ends" 0 "^shown 42$" --status -r 42 --wait=0.2 T
  tool_expect "category and transience taken" 0 "^shown [0-9]+$" --status -c transfer.complete -e T
  tool_expect "hints: those a toast has taken, the rest ignored" 0 "^shown [0-9]+$" --status \
    -h byte:urgency:2 -h string:category:im.received -h boolean:suppress-sound:true -h int:x-unknown:5 \
    -h "variant:x-other:uint32 7" T
  tool_expect "an icon name is no file here: shown without it" 0 \
    "'dialog-information' is no file \(icon theme names are looked up on Linux only\): shown without it" \
    -i dialog-information T
  tool_expect "the program's own identity" 0 "^shown [0-9]+$" --status --app-id Tealeaf.WineTool -a "Wine Tool" T
  if "$wine" reg query "$root\\Brevanote\\Tealeaf.WineTool" /v LnkName 2>/dev/null | tr -d '\r' |
    grep -q 'Wine Tool.lnk'; then
    echo "ok   $arch tool --app-id: its shortcut remembered for that identity"
  else
    echo "FAIL $arch tool --app-id: no LnkName under $root\\Brevanote\\Tealeaf.WineTool"
    failed=1
  fi
  tool_expect "an identity with a space" 1 "^brevanote-toast: --app-id needs 1 to 128 characters" \
    --app-id "Tealeaf Wine" T
  tool_expect "an input without an id" 1 "^brevanote-toast: --input needs an ID of 1 to 64 characters, not '=Type'" \
    --input =Type T
  tool_expect "removal by id" 0 "" --remove 42
  tool_expect "removal of a group" 0 "" --remove-group nightly
  tool_expect "removal of all" 0 "" --remove-all
  tool_expect "the setting" 0 "^enabled$" --setting
  # The stand-in raises an event on every toast it shows: the fate, printed
  # by the id, and its status.
  local on_show
  on_show=0 tool_expect "activated" 10 "^activated 7 open$" --status --tag 7 --launch open -w T
  on_show=1 tool_expect "dismissed" 11 "^dismissed 7 (user|unknown)$" --status --tag 7 -w T
  on_show=2 tool_expect "failed" 12 "^failed 7 0x" --status --tag 7 -w T
  on_show=1 tool_expect "left up, no fate heard" 0 "^shown 7$" --status --tag 7 T
  # As notify-send: the activation's name alone, a close nothing, both 0.
  on_show=0 tool_expect "activated, as notify-send tells it" 0 "^open$" --tag 7 --launch open -w T
  on_show=1 tool_expect "dismissed, as notify-send tells it" 0 "^$" --tag 7 -w T
  # A text box implies the wait; a click on the toast told nothing typed.
  on_show=0 tool_expect "a text box's line after the activation" 10 "^input reply$" --status --tag 7 \
    --input "reply=Type a reply" T
  local refuse refuse_code
  refuse="the service is full" tool_expect "a refusal with the platform's own words" 5 \
    "ShowToastWithContent failed with 0x800710E0 \(ERROR_REQUEST_REFUSED\) while showing the toast: the notification server refused the toast: the service is full( \(system: .+\))?$" \
    T
  # Words that only repeat the system's text for the code are left out
  # (Wine has texts for few codes; access denied is one).
  local system
  system="$(cd "$folder" && BREVANOTE_STANDIN_REFUSE_SHOWS=x BREVANOTE_STANDIN_REFUSE_CODE=80070005 timeout 60 \
    "$wine" "$exe" T 2>&1 | tr -d '\r' | sed -n 's/.*(system: \(.*\))$/\1/p')"
  if [ -n "$system" ]; then
    refuse="$system" refuse_code=80070005 tool_expect "the platform's words that are the system's text, once" 5 \
      "0x80070005 \(E_ACCESSDENIED\) while showing the toast: [^:]+ \(system: [^()]+\)$" T
  else
    echo "FAIL $arch tool: no system text for 0x80070005"
    failed=1
  fi
  tool_expect "a failure with the system's text" 4 \
    "InitializeToastsWithOptions failed with 0x80070057 \(E_INVALIDARG\) while composing .*'\.\.' segment \(system: .+\)$" \
    -a "../Elsewhere" T

  # Without the notification platform: status 6, and the platform's text.
  local class='HKLM\Software\Microsoft\WindowsRuntime\ActivatableClassId\Windows.UI.Notifications.ToastNotificationManager'
  "$wine" reg delete "$class" /f "$view" >/dev/null 2>&1
  tool_expect "no notification platform" 6 \
    "ShowToastWithContent failed with 0x80040154 \(REGDB_E_CLASSNOTREG\) .*not available on this system" T
  wine_register_service "C:\\tests\\$arch\\BrevanoteStandin.dll" "$wine" "$view" || failed=1
  return "$failed"
}
