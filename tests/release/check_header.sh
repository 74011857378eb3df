#!/usr/bin/env bash
# The public header compiles, with -Wall -Wextra -pedantic -Werror, as
# C89/C99/C11 and as C++11/C++17/C++20 (brevanote.hpp as C++17/C++20) under
# every compiler a host may use:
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

# brevanote.hpp, as C++17 and C++20 (with -Wshadow -Wconversion too, which
# a host may have). No MSVC standard library exists here: for the MSVC ABI
# clang compiles it with MinGW's libstdc++ and C headers, which take it for
# GCC without _MSC_VER (the header has no branch of its own for either).
mingw_library() {
  local triple="$1" cxx="/usr/lib/gcc/$1-w64-mingw32/12-posix/include/c++"
  printf '%s ' -nostdinc++ -isystem "$cxx" -isystem "$cxx/$triple-w64-mingw32" -isystem "/usr/$triple-w64-mingw32/include" \
    -fgnuc-version=12 -U_MSC_VER -U_MSC_FULL_VER -D__STRICT_ANSI__ -D__declspec=__declspec
}
cpp_compilers=(
  "g++"
  "clang++"
  "x86_64-w64-mingw32-g++"
  "i686-w64-mingw32-g++"
  "clang++ --target=x86_64-pc-windows-msvc $(mingw_library x86_64)"
  "clang++ --target=i686-pc-windows-msvc $(mingw_library i686) -D_X86_"
)
cpp_count=0
for compiler in "${cpp_compilers[@]}"; do
  for language in c++17 c++20; do
    # shellcheck disable=SC2086 # the compiler line splits into its words
    if ! out="$($compiler -x c++ -std="$language" "${flags[@]}" -Wshadow -Wconversion -Wsign-conversion \
                "$HERE/hpp_use.cpp" 2>&1)"; then
      echo "FAIL brevanote.hpp as $language with ${compiler%% -nostdinc++*}:"
      sed 's/^/    /' <<<"$out"
      status=1
    fi
    cpp_count=$((cpp_count + 1))
  done
done
[ "$status" = 0 ] && echo "brevanote.h compiles in all $count combinations of compiler and language," \
  "brevanote.hpp in all $cpp_count"
exit "$status"
