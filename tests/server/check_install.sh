#!/usr/bin/env bash
# `cmake --install` puts the built kelvane.dll in bin/ (the runtime component
# alone here, so that this test needs nothing else built).
set -euo pipefail
build=$1 prefix=$2 dll=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component runtime >/dev/null
cmp "$dll" "$prefix/bin/kelvane.dll"
echo "installed: $prefix/bin/kelvane.dll"
