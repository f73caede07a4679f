#!/usr/bin/env bash
# Configuring a fresh tree, as the README and the guide do:
#   check_configure.sh SOURCE_DIR SCRATCH
# - a second configure with the same -DCMAKE_TOOLCHAIN_FILE warns of nothing;
# - without -DCMAKE_BUILD_TYPE the tree builds Release, what ships;
# - without a prefix of the user's, `cmake --install` writes into the build
#   tree's sdk/, never into the host's /usr/local; a prefix given wins.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
src=$1 scratch=$2
rm -rf "$scratch"
# As the README's scripts and the guide write it: the toolchain's relative path,
# which CMake stores absolute and so met as new on the second configure.
configure() {
  (cd "$src" && cmake -S . -B "$scratch" -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake "$@" 2>&1)
}
cached() { sed -n "s/^$1:[A-Z]*=//p" "$scratch/CMakeCache.txt"; }

configure >"$scratch.first.log" || { cat "$scratch.first.log"; die "the first configure failed"; }
again=$(configure) || { echo "$again"; die "the second configure failed"; }
if grep -q -i 'warning' <<<"$again"; then echo "$again"; die "the second configure warns"; fi
grep -q -i 'warning' "$scratch.first.log" && { cat "$scratch.first.log"; die "the first configure warns"; }
[ "$(cached CMAKE_BUILD_TYPE)" = Release ] && pass || die "the default build type is '$(cached CMAKE_BUILD_TYPE)'"
[ "$(cached CMAKE_INSTALL_PREFIX)" = "$scratch/sdk" ] && pass ||
  die "the default install prefix is '$(cached CMAKE_INSTALL_PREFIX)', not $scratch/sdk"
grep -q "set(CMAKE_INSTALL_PREFIX \"$scratch/sdk\")" "$scratch/cmake_install.cmake" && pass ||
  die "cmake --install would not default to $scratch/sdk"
configure -DCMAKE_INSTALL_PREFIX=/opt/kelvane-sdk >/dev/null
[ "$(cached CMAKE_INSTALL_PREFIX)" = /opt/kelvane-sdk ] && pass || die "a prefix given on the command line did not win"
rm -rf "$scratch" "$scratch.first.log"
passed "configure: no warning the second time, Release and $scratch/sdk by default"
verdict
