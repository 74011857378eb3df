#!/usr/bin/env bash
# brevanote-toast through its paths without a session bus: help and
# version, the command line's mistakes, no notification service, the
# terminal presentation (left up, waited for, timed out), the id it
# prints, and failures that say which call failed, in which step, with
# which code.
set -uo pipefail
tool="$1"
failed=0
# The stand-in's registry and APPDATA where they go by default, in the
# session's runtime folder, here one of this run's own; the home stays empty.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/home" "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
unset APPDATA BREVANOTE_REGISTRY_DIR XDG_DATA_HOME XDG_CONFIG_HOME
# No session bus: the stand-in shows its toasts on the terminal.
export DBUS_SESSION_BUS_ADDRESS="disabled:"
# The module's thread-locals live in a block that the loader allocates when a
# thread first touches them (the module is dlopen()ed). LeakSanitizer treats
# what the loader allocates as reachable, but GCC 12's runtime also follows
# __tls_get_addr to find that block, guessing its size from a header that
# glibc 2.34 and later no longer write; a wrong guess crashes the leak check.
# Without that interception the block is still a root through the loader rule,
# and the static thread-locals are scanned as usual.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"

# label, wanted status, pattern the output must hold, command...; the output
# must not match $refuse when that is set.
expect() {
  local label="$1" wanted="$2" pattern="$3"
  shift 3
  local out status
  out="$("$@" 2>&1)"
  status=$?
  if [ "$status" != "$wanted" ] || ! grep -qE -- "$pattern" <<<"$out" ||
    { [ -n "${refuse:-}" ] && grep -qE -- "$refuse" <<<"$out"; }; then
    echo "FAIL $label: status $status, wanted $wanted and /$pattern/"
    sed 's/^/    /' <<<"$out"
    failed=1
  else
    echo "ok   $label"
  fi
}

long_path="pics/$(printf 'p%.0s' $(seq 247))" # 252 characters, a path by its "/"
label65="$(printf 't%.0s' $(seq 65))"
id129="$(printf 'i%.0s' $(seq 129))"

expect "help" 0 "Exit status" "$tool" --help
expect "help lists the no-service status" 0 "^  6   no notification service" "$tool" -?
expect "version" 0 "^brevanote-toast [0-9]+\.[0-9]+\.[0-9]+$" "$tool" --version

# The command line's mistakes: status 1, as notify-send's, and a message
# that names them.
while IFS='|' read -r label pattern args; do
  eval "set -- $args"
  expect "$label" 1 "$pattern" "$tool" "$@"
done <<'CASES'
no summary|No summary specified|
empty summary|No summary specified|""
unknown long option|unknown argument '--frobnicate'|--frobnicate
unknown short option|unknown argument '-x'|-x T
missing value|--title needs a value|--title
missing short value|-t needs a value|T -t
long option without its value, named as written|--urgency needs a value|T --urgency
abbreviation without its value|--expire-time needs a value|T --expire
abbreviation of two names of one option|'--i' is ambiguous: --icon, --image, --input \(try|T --i
flag given a value|--print-id takes no value, not '5'|--print-id=5 T
long-only flag given a value|--silent takes no value, not '1'|--silent=1 T
ambiguous abbreviation|'--re' is ambiguous: --replace-id, --remove, --remove-tag|--re 5
wait that is no number|--wait needs a number.*'soon'|--wait=soon
negative wait|--wait needs a number.*'-1'|--wait=-1 T
urgency unknown|--urgency is low, normal or critical|-u high T
expire time no number|--expire-time needs a whole number of milliseconds|-t soon T
expire time beyond 32 bits|--expire-time needs a whole number of milliseconds|--expire-time=2147483648 T
scenario unknown|--scenario is default, reminder|--scenario=party T
duration unknown|--duration is default or long|--duration short T
six actions|at most 5 actions|-A a -A b -A c -A d -A e -A f T
action without a label|--action needs a label, not ''|-A '' T
action with a name and no label|--action needs a label, not 'retry='|-A retry= T
tag too long|--tag needs 1 to 64 characters|--tag "$label65" T
empty group|--group needs 1 to 64 characters|--group= T
tag and replace id apart|--tag and --replace-id name two toasts|--tag a -r 7 T
replace id that is no number|--replace-id needs a toast's id, a number, not 'abc'|-r abc T
three positionals|Invalid number of options|a b c
title twice|the title is given twice|--title a b
body twice|the body is given twice|a b --body c
two tasks|--setting goes with no other removal|--remove 7 --setting
hint without a value|Invalid hint syntax specified. Use TYPE:NAME:VALUE|-h int:x T
hint without a name|Invalid hint syntax specified|--hint=int::1 T
hint of an unknown type|Invalid hint type "float". Valid types are int, double, string, byte, boolean and variant|-h float:x:1 T
negative int hint, as notify-send|Value "-5" of hint "x" could not be parsed as type "int"|-h int:x:-5 T
byte hint too large|Value "300" of hint "x" could not be parsed as type "byte"|-h byte:x:300 T
double hint that is no number|Value "abc" of hint "x" could not be parsed as type "double"|-h double:x:abc T
variant hint unreadable|Value "uint32 -1" of hint "x" could not be parsed as type "variant"|-h "variant:x:uint32 -1" T
variant hint of a container|a variant hint holds one boolean, number or string, not a container|-h "variant:x:[1, 2]" T
category too long|--category needs 1 to 64 characters|-c "$label65" T
app id with a space|--app-id needs 1 to 128 characters, none a space.*'Tea Kettle'|--app-id "Tea Kettle" T
app id too long|--app-id needs 1 to 128 characters|--app-id "$id129" T
empty app id|--app-id needs 1 to 128 characters|--app-id= T
input without an id|--input needs an ID of 1 to 64 characters, not '=Type'|--input =Type T
input id too long|--input needs an ID of 1 to 64 characters|--input "$label65" T
input given twice|--input reply is given twice|--input reply --input reply=Again T
six inputs|a toast has at most 5 inputs|--input a --input b --input c --input d --input e --input f T
progress out of range|--progress needs a percentage from 0 to 100 or 'indeterminate', not '101'|--progress 101 T
progress that is no number|--progress needs a percentage.*'half'|--progress half T
update without a tag|--update-progress needs the toast's --tag|--update-progress 50
update with a removal|--update-progress goes with no other removal|--remove 7 --update-progress 5
image of no theme|--icon 'bn-no-such-icon' is no file, and no icon of that name|--image bn-no-such-icon T
hero of no theme|--icon 'bn-no-such-icon' is no file, and no icon of that name|--hero-image bn-no-such-icon T
app logo of no theme|--icon 'bn-no-such-icon' is no file|--app-logo=bn-no-such-icon T
circle given a value|--app-logo-circle takes no value, not '1'|--app-logo-circle=1 T
CASES
expect "invalid UTF-8" 2 "argument 2 is not valid UTF-8" "$tool" --title $'\xff'

# No bus and no --terminal: nothing to show the toast, and the status says
# so; the platform's own words say why.
expect "no notification service" 6 \
  "^brevanote-toast: ShowToastWithContent failed with 0x80070426 \(ERROR_SERVICE_NOT_ACTIVE\) while showing the toast: no notification server answered: no session bus \(.+\)$" \
  "$tool" "Tea"
expect "no service for the setting" 6 \
  "GetNotificationSetting failed with 0x80070426 .*: no notification server answered: no session bus \(.+\)$" \
  "$tool" --setting

# The terminal: left up and the tool gone at once, or waited for.
export BREVANOTE_STANDIN_DISPLAY_MS=60000
refuse="."
expect "left up, nothing printed" 0 "" sh -c "'$tool' --terminal 'Tea is ready' 'Grüße' 2>/dev/null"
unset refuse
expect "left up, an id printed" 0 "^shown [0-9]+$" timeout 10 "$tool" --status --terminal "Tea is ready" "Grüße"
expect "shown on the terminal" 0 "\| Tea is ready" timeout 10 "$tool" --terminal "Tea is ready"
expect "says where toasts go" 0 "toasts go to this terminal" timeout 10 "$tool" --terminal T
expect "the id alone" 0 "^[0-9]+$" "$tool" --terminal -p T
expect "the id is the tag" 0 "^shown nightly$" "$tool" --status --terminal --tag nightly T
expect "the replaced id" 0 "^42$" "$tool" --terminal -p -r 42 T
expect "hidden when the wait ends" 0 "^shown [0-9]+$" "$tool" --status --terminal --title "Tea" --wait=0.2
expect "--wait=SECONDS" 0 "^shown [0-9]+$" "$tool" --status --terminal --wait=0 T
expect "-wSECONDS" 0 "^shown [0-9]+$" "$tool" --status --terminal -w0 T
expect "a number after -w is the summary, as with notify-send" 0 "\| 10" \
  env BREVANOTE_STANDIN_DISPLAY_MS=50 "$tool" --terminal -w 10
expect "a summary after --" 0 "\| 10" "$tool" --terminal --wait=0 -- 10
expect "removal" 0 "" "$tool" --terminal --remove 42
expect "removal of a group" 0 "" "$tool" --terminal --remove-group nightly
expect "removal of all" 0 "" "$tool" --terminal --remove-all
expect "the setting" 0 "^enabled$" "$tool" --terminal --setting
expect "a progress bar on the terminal" 0 "^shown bar$" "$tool" --status --terminal --tag bar --progress 40 T
expect "no bar to move on the terminal" 9 "no toast with the tag 'bar' and a progress bar is up" \
  "$tool" --terminal --update-progress 50 --tag bar
refuse="file:"
expect "the image as its path" 0 "^  \| image: /tmp/cat\.png$" "$tool" --terminal --image /tmp/cat.png T
expect "the icon as the app logo's path" 0 "^  \| app logo: /tmp/cat\.png$" "$tool" --terminal -i /tmp/cat.png T
unset refuse
expect "the buttons' labels" 0 "^  \| buttons: \[Retry\] \[Ignore\]$" \
  "$tool" --terminal -A retry=Retry -A Ignore --wait=0 T
expect "the scenario and the category" 0 "^\+-- toast from .* \(reminder, category transfer\)$" \
  "$tool" --terminal --scenario reminder -c transfer T
expect "the program's own identity" 0 "^\+-- toast from Tealeaf\.Kettle$" \
  "$tool" --terminal --app-id Tealeaf.Kettle --app-name Kettle T
expect "its shortcut declares it" 0 "^X-AppUserModel-ID=Tealeaf\.Kettle$" cat "$XDG_RUNTIME_DIR/brevanote/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kettle.lnk"
expect "the expiration rather than the display time" 13 "^dismissed [0-9]+ timed-out$" \
  timeout 10 "$tool" --status --terminal -t 100 -w T
expect "a wait ends at the close with status 0, as notify-send's" 0 "" timeout 10 "$tool" --terminal -t 100 -w T
BREVANOTE_STANDIN_DISPLAY_MS=50
expect "times out, printed by its id" 13 "^dismissed [0-9]+ timed-out$" \
  "$tool" --status --terminal -w -i /tmp/cat.png T B
expect "a wait of its own" 13 "^dismissed [0-9]+ timed-out$" "$tool" --status --terminal --wait=30 T
# No one at a terminal acts on a toast that stays until the user acts: it
# stays until the wait ends and the tool hides it.
expect "a reminder stays" 0 "^shown [0-9]+$" "$tool" --status --terminal --scenario reminder --wait=0.5 T
expect "a critical toast stays" 0 "^shown [0-9]+$" "$tool" --status --terminal -u critical --wait=0.5 T
# -t 0 never expires, where the terminal's own time would end it first.
expect "a toast that never expires stays" 0 "^shown [0-9]+$" \
  env BREVANOTE_STANDIN_DISPLAY_MS=100 "$tool" --status --terminal -t 0 --wait=0.5 T
expect "the terminal's own time ends it" 13 "^dismissed [0-9]+ timed-out$" \
  env BREVANOTE_STANDIN_DISPLAY_MS=100 "$tool" --status --terminal -t -1 --wait=0.5 T
expect "the hero and the app logo as their paths" 0 "^  \| hero: /tmp/hero\.png$" \
  "$tool" --terminal --hero-image /tmp/hero.png --app-logo /tmp/logo.png --app-logo-circle T
expect "the app logo as its path" 0 "^  \| app logo: /tmp/logo\.png$" \
  "$tool" --terminal --app-logo /tmp/logo.png T
expect "hero path too long" 5 \
  "^brevanote-toast: ShowToastWithContent failed with 0x80070057 .* or a hero image or app logo path of more than 251 was refused" \
  "$tool" --terminal --hero-image "$long_path" T

expect "image path too long" 5 \
  "^brevanote-toast: ShowToastWithContent failed with 0x8007007A .*building the toast's content: the image path is too long" \
  "$tool" --terminal --image "$long_path" T

# InitializeToastsWithOptions: each code with its own step and meaning, never
# another call's explanation nor a bare "refused".
refuse="image|the platform refused"
init="^brevanote-toast: InitializeToastsWithOptions failed with"
expect "APPDATA too long" 4 \
  "$init 0x8007007A \(ERROR_INSUFFICIENT_BUFFER\) while composing the Start-menu shortcut's path: APPDATA .* 260 characters" \
  env APPDATA="/$(printf 'a%.0s' $(seq 270))" "$tool" --terminal T
expect "APPDATA empty" 4 "$init 0x80070057 \(E_INVALIDARG\) while composing .*APPDATA is absent or empty" \
  env APPDATA= "$tool" --terminal T
expect "name climbing out" 4 "$init 0x80070057 .*'\.\.' segment" "$tool" --shortcut "../Elsewhere" --terminal T
# No words of the platform's: the system's text for the code, said once.
expect "the system's text in their place" 4 "$init 0x80070057 .*'\.\.' segment \(system: The parameter is incorrect\)$" \
  "$tool" --shortcut "../Elsewhere" --terminal T
expect "Programs folder missing" 4 \
  "$init 0x80070003 \(ERROR_PATH_NOT_FOUND\) while writing the Start-menu shortcut: a folder on its path does not exist" \
  env APPDATA="$scratch/no such folder" "$tool" --terminal T
expect "name too long for the file system" 4 \
  "$init 0x800700A1 \(ERROR_BAD_PATHNAME\) while writing the Start-menu shortcut: the path is not valid" \
  "$tool" -a "$(printf 'n%.0s' $(seq 300))" --terminal T
programs="$XDG_RUNTIME_DIR/brevanote/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
mkdir -p "$scratch/outside" "$programs" && ln -s "$scratch/outside" "$programs/link"
expect "shortcut through a link" 4 \
  "$init 0x8007112B \(ERROR_REPARSE_POINT_ENCOUNTERED\) while writing the Start-menu shortcut: a link inside" \
  "$tool" --app-name "link/planted" --terminal T
unset refuse

# What the runs kept: the shortcuts in the runtime folder, nothing in the home.
expect "shortcuts in the runtime folder, named as the program" 0 "brevanote-toast.*lnk" ls "$programs"
expect "nothing in the home" 0 "^0$" sh -c "find '$HOME' -mindepth 1 | wc -l"
# A state folder that is not the user's alone holds nothing of it.
mkdir -m 0755 "$scratch/open" "$scratch/open/brevanote"
expect "a state folder that others may enter is not used" 4 "$init 0x80070057 .*APPDATA is absent" \
  env XDG_RUNTIME_DIR="$scratch/open" "$tool" --terminal T
exit "$failed"
