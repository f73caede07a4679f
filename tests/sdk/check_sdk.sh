#!/usr/bin/env bash
# Installs the SDK into a fresh prefix and builds the two client programs
# against it.
set -euo pipefail
build=$1 prefix=$2 src=$3 cc=$4 cxx=$5
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in include/kelvane.h include/kelvane_i.c include/kelvane.idl; do
  [ -f "$prefix/$f" ] || { echo "missing $f in the SDK"; exit 1; }
done
out=$prefix/obj
mkdir -p "$out"
"$cc" -Wall -Werror -I"$prefix/include" -o "$out/c_client.exe" \
      "$src/c_client.c" "$prefix/include/kelvane_i.c" -lole32 -loleaut32 -luuid
"$cxx" -std=c++17 -Wall -Werror -I"$prefix/include" -o "$out/cpp_client.exe" \
       "$src/cpp_client.cpp" "$prefix/include/kelvane_i.c" -lole32 -loleaut32 -luuid \
       -static-libgcc -static-libstdc++
echo "sdk: both clients built"

# A separate project finds the package, builds, and runs under Wine.
toolchain=$src/../../cmake/i686-w64-mingw32.cmake
cmake -S "$src/client_project" -B "$prefix/client" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/client" >/dev/null
expected="Kelvane.Kelvane {E59A57F2-646D-4ED8-9505-24DE78245613}"
actual=$(WINEDEBUG=-all WINEPREFIX="$build/wineprefix" wine "$prefix/client/sdk_client.exe" | tr -d '\r')
[ "$actual" = "$expected" ] || { echo "sdk client printed '$actual', expected '$expected'"; exit 1; }
echo "sdk: find_package(Kelvane) client ran"
