#!/usr/bin/env bash
# Prepares a Debian 12 machine (as root) for building and testing Kelvane:
# the i386 architecture, the MinGW-w64 cross compilers, Wine and GoogleTest's
# sources, Graphviz for the documentation's pictures, wixl for the MSI package,
# then the project's own Wine prefix under the build tree.
# Idempotent: a machine that has everything returns in about a second.
set -euo pipefail

build_dir=${1:-build}
packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          mingw-w64-tools mingw-w64-i686-dev wine wine32:i386 libwine-dev googletest cmake graphviz wixl)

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

# The project's own Wine prefix: tests never touch the user's ~/.wine.
source "$(dirname "$0")/wine-prefix.sh"
mkdir -p "$build_dir"
prefix=$(cd "$build_dir" && pwd)/wineprefix
wine_prefix_make "$prefix"
echo "bootstrap: ready (WINEPREFIX=$prefix)"
