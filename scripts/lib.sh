# Shared by scripts/test and scripts/demo: installs what is missing and
# builds a preset. Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# JOBS from the environment caps parallel builds and tests on a shared machine.
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Debian packages the builds and tests need; quick when all are there.
BASE_PACKAGES=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev libbenchmark-dev
               g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
               binutils-mingw-w64-i686 mingw-w64-tools clang-format clang-tidy
               libsdbus-c++-dev libsystemd-dev libnotify-dev pkg-config
               clang lld llvm dpkg-dev file lintian)

# The desktop rig: a private session bus, a headless X server, a
# notification server, a screenshot tool and libnotify's command line; the
# Python package's tests (pytest, D-Bus for their notification server, pip
# for the wheels' install check).
DESKTOP_PACKAGES=(dbus-daemon xvfb dunst imagemagick libnotify-bin python3-pytest python3-dbus python3-gi
                  python3-pip)

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Wine for the Wine suite, 64- and 32-bit. wine32 must be there before any
# prefix is created: adding it later breaks existing 64-bit prefixes.
WINE_PACKAGES=(wine wine64 wine32)

ensure_wine() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    # The i386 package lists are new; ensure_packages updates them.
  fi
  ensure_packages "${WINE_PACKAGES[@]}"
}

build_preset() {
  local preset="$1"
  cmake --preset "$preset" -S "$ROOT" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
}
