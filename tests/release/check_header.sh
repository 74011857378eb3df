#!/usr/bin/env bash
# The public header compiles, with -Wall -Wextra -pedantic -Werror, as
# C89/C99/C11 and as C++11/C++17/C++20 under every compiler a host may use:
# native gcc and clang, MinGW-w64 gcc for x64 and x86, and clang for the
# MSVC ABI (x64 and x86; freestanding, as no MSVC runtime exists here).
# Argument: the include folder of a build or an installed tree.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
include="$1"
flags=(-Wall -Wextra -pedantic -Werror -fsyntax-only -I"$include")

# compiler, then its own flags; one line per compiler
compilers=(
  "gcc"
  "clang"
  "x86_64-w64-mingw32-gcc"
  "i686-w64-mingw32-gcc"
  "clang --target=x86_64-pc-windows-msvc -ffreestanding"
  "clang --target=i686-pc-windows-msvc -ffreestanding"
)
status=0
count=0
for compiler in "${compilers[@]}"; do
  for language in c89 c99 c11 c++11 c++17 c++20; do
    case "$language" in
      c++*) kind=c++ ;;
      *) kind=c ;;
    esac
    # shellcheck disable=SC2086 # the compiler line splits into its words
    if ! out="$($compiler -x "$kind" -std="$language" "${flags[@]}" "$HERE/header_use.c" 2>&1)"; then
      echo "FAIL brevanote.h as $language with $compiler:"
      sed 's/^/    /' <<<"$out"
      status=1
    fi
    count=$((count + 1))
  done
done
[ "$status" = 0 ] && echo "brevanote.h compiles in all $count combinations of compiler and language"
exit "$status"
