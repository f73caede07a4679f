#!/usr/bin/env bash
# `cmake --install` puts the built kelvane.dll in bin/ (the runtime component
# alone here, so that this test needs nothing else built).
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
build=$1 prefix=$2 dll=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component runtime >/dev/null
cmp "$dll" "$prefix/bin/kelvane.dll" && pass || die "bin/kelvane.dll is not the built DLL"
passed "installed: $prefix/bin/kelvane.dll"
verdict
