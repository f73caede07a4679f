#!/usr/bin/env bash
# `cmake --install` puts the built kelvane.dll in bin/.
set -euo pipefail
build=$1 prefix=$2 dll=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmp "$dll" "$prefix/bin/kelvane.dll"
echo "installed: $prefix/bin/kelvane.dll"
