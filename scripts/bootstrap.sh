#!/usr/bin/env bash
# Prepares a Debian 12 machine (as root) for building and testing Kelvane:
# the i386 architecture, the 32-bit and 64-bit MinGW-w64 cross compilers,
# 32-bit and 64-bit Wine (a prefix then holds both sides), GoogleTest's
# sources, Graphviz for the documentation's pictures, wixl and msitools for the MSI
# package, shellcheck for the scripts, then the build tree's Wine prefix
# template and the project's own prefix, a copy of it. With --bench, also
# gnuplot, which draws the bench's picture.
#   bash scripts/bootstrap.sh [BUILD_DIR [--bench]]
# Idempotent: a machine that has everything returns in about a second.
set -euo pipefail

build_dir=${1:-build}
packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          mingw-w64-tools mingw-w64-i686-dev
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev
          wine wine32:i386 wine64 libwine-dev googletest cmake graphviz wixl msitools shellcheck)
[ "${2:-}" = --bench ] && packages+=(gnuplot-nox)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bootstrap: missing packages (${missing[*]}); run as root to install them" >&2
    exit 1
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The project's own Wine prefix: tests never touch the user's ~/.wine. The
# tree is configured only after this, so its template is named here.
source "$(dirname "$0")/wine-prefix.sh"
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
prefix=$build_dir/wineprefix
KELVANE_WINE_TEMPLATE=$build_dir/wine-template wine_prefix_make "$prefix"
echo "bootstrap: ready (WINEPREFIX=$prefix)"
