#!/usr/bin/env bash
# The code blocks of README.md and docs/hosts.md compile, as a host would
# copy them, with -Wall -Wextra -pedantic -Werror: taken from the documents
# themselves, so that what they show cannot drift from what compiles.
# Windows blocks with MinGW-w64 gcc/g++ for x64 and x86; the README's,
# which use no Windows header, also natively with gcc and g++, their wide
# literals made u"" as BREVANOTE_TEXT would make them there.
# Argument: the include folder of a build or an installed tree.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
include="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$HERE/doc_blocks.sh"
flags=(-Wall -Wextra -pedantic -Werror -fsyntax-only -I"$include")

status=0
count=0
# name, document, marker, what goes before the block and after it, the
# compilers (windows: MinGW's; native: gcc/g++; both), and the languages.
compile() {
  local name="$1" document="$2" marker="$3" before="$4" after="$5" where="$6"
  shift 6
  local source="$work/$name"
  { printf '%b' "$before"; doc_block "$ROOT/$document" "$marker"; printf '%b' "$after"; } >"$source"
  if [ "$(wc -l <"$source")" -lt 3 ]; then
    echo "FAIL no code block after \"$marker\" in $document"
    status=1
    return
  fi
  local compilers=()
  [ "$where" = native ] || compilers+=(x86_64-w64-mingw32-gcc i686-w64-mingw32-gcc)
  [ "$where" = windows ] || compilers+=(gcc)
  local compiler language kind driver text out
  for compiler in "${compilers[@]}"; do
    text="$source"
    if [ "$compiler" = gcc ]; then
      text="$work/native-$name"
      sed 's/L"/u"/g' "$source" >"$text"
    fi
    for language in "$@"; do
      case "$language" in
        c++*) kind=c++ driver="${compiler%gcc}g++" ;;
        *) kind=c driver="$compiler" ;;
      esac
      if ! out="$("$driver" -x "$kind" -std="$language" "${flags[@]}" "$text" 2>&1)"; then
        echo "FAIL $document, the block after \"$marker\", as $language with $driver:"
        sed 's/^/    /' <<<"$out"
        status=1
      fi
      count=$((count + 1))
    done
  done
}

# Natively the wide literals are only u"" from C11 on.
compile readme_first.cpp README.md "In short:" "" "" both c++11 c++17
compile readme_cpp17.cpp README.md "In C++17, with" "" "" both c++17 c++20
compile readme_second.c README.md "The second interface, in C:" "" "" windows c89 c99 c11 c++11
compile readme_second_native.c README.md "The second interface, in C:" "" "" native c11 c++11
compile hosts_lookup.cpp docs/hosts.md "A host that looks them up itself:" \
  '#include <windows.h>\n#include "brevanote.h"\n#include <cstdint>\n' "" windows c++11 c++17
compile hosts_chat.c docs/hosts.md "A complete host in C" "" "" windows c99 c11 c++11
compile hosts_error_text.c docs/hosts.md "from before the call is neither taken" \
  '#include <stdio.h>\n#include <wchar.h>\n#include "brevanote.h"\nvoid Show(BrevanoteToast toast);\nvoid Show(BrevanoteToast toast) {\n  ToastId id;\n  BrevanoteHRESULT hr;\n' \
  '}\n' windows c99 c11 c++11
compile hosts_identity.c docs/hosts.md "A complete host with its own identity" "" "" windows c99 c11 c++11
compile hosts_reply.c docs/hosts.md "A complete host with a quick reply" "" "" windows c99 c11 c++11
compile hosts_identity_native.c docs/hosts.md "A complete host with its own identity" "" "" native c11 c++11
compile hosts_progress.c docs/hosts.md "A complete host with a progress bar" "" "" windows c99 c11 c++11
compile hosts_activator.c docs/hosts.md "A complete host that a click after exit starts" "" "" windows c99 c11 c++11
compile hosts_cpp17.cpp docs/hosts.md "A complete host (MinGW: \`x86_64-w64-mingw32-g++ -std=c++17" "" "" both c++17 c++20
[ "$status" = 0 ] && echo "the documents' code blocks compile in all $count combinations of compiler and language"
exit "$status"
