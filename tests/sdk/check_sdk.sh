#!/usr/bin/env bash
# The SDK as someone outside the clone gets it:
#   check_sdk.sh BUILD PREFIX SRC CC CXX OBJDUMP ADDR2LINE BUILD_TYPE WINEPREFIX
# installs it into PREFIX, copies it to a folder of its own outside the build
# tree, builds two clients by hand and a client project with find_package
# through the SDK's own toolchain and CMAKE_PREFIX_PATH alone, runs it in the
# Wine prefix WINEPREFIX, and (in a Release build) checks that the shipped
# binaries are stripped and that their symbols in debug/ are found by the
# debug link.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
build=$1 prefix=$2 src=$3 cc=$4 cxx=$5 objdump=$6 addr2line=$7 build_type=$8 wineprefix=$9
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../../scripts/idl-uuid.sh"

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
outside=$(mktemp -d /tmp/kelvane-sdk.XXXXXX)
on_exit rm -rf "$outside"
cp -a "$prefix" "$outside/sdk"
sdk=$outside/sdk
for f in README.md LICENSE cmake/i686-w64-mingw32.cmake include/kelvane.h include/kelvane_i.c \
         include/kelvane.idl lib/cmake/Kelvane/KelvaneConfig.cmake bin/kelvane.dll bin/tavsim.dll \
         bin/kelvaneauto.dll bin/x64/kelvaneauto.dll include/kelvaneauto.h include/kelvaneauto_i.c \
         include/kelvaneauto.idl include/kelvaneauto.tlb examples/scripts/types.vbs examples/scripts/types.js; do
  [ -f "$sdk/$f" ] && pass || die "missing $f in the SDK"
done
cmp -s "$sdk/LICENSE" "$src/../../LICENSE" && pass || die "the SDK's LICENSE is not the repository's"
# shellcheck disable=SC2016  # the ${...} is CMake's, not the shell's
grep -qxF 'include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake)' "$sdk/cmake/i686-w64-mingw32.cmake" && pass ||
  die "the SDK's toolchain does not include the part both toolchains share"
grep -q '^set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)$' "$sdk/cmake/mingw-w64-posix.cmake" && pass ||
  die "the SDK's toolchain does not keep packages to the target's roots"

out=$outside/obj
mkdir -p "$out"
"$cc" -Wall -Werror -I"$sdk/include" -o "$out/c_client.exe" \
      "$src/c_client.c" "$sdk/include/kelvane_i.c" -lole32 -loleaut32 -luuid
"$cxx" -std=c++17 -Wall -Werror -I"$sdk/include" -o "$out/cpp_client.exe" \
       "$src/cpp_client.cpp" "$sdk/include/kelvane_i.c" -lole32 -loleaut32 -luuid \
       -static-libgcc -static-libstdc++
passed "sdk: both clients built"

# A separate project, away from the clone: the SDK's toolchain, no Kelvane_DIR.
cp -a "$src/client_project" "$outside/client_project"
cmake -S "$outside/client_project" -B "$outside/client" \
      -DCMAKE_TOOLCHAIN_FILE="$sdk/cmake/i686-w64-mingw32.cmake" -DCMAKE_PREFIX_PATH="$sdk" >/dev/null
cmake --build "$outside/client" >/dev/null
for dll in kelvane.dll tavsim.dll; do
  cmp -s "$sdk/bin/$dll" "$outside/client/$dll" && pass || die "the build did not copy Kelvane's $dll beside the client"
done
imports=$("$objdump" -p "$outside/client/sdk_client.exe" | awk '/DLL Name:/ { print tolower($3) }' | xargs)
[[ " $imports " != *" libwinpthread-1.dll "* && " $imports " != *" libstdc++-6.dll "* ]] && pass ||
  die "the client imports the compiler's run times: $imports"
expected="Kelvane.Kelvane $(idl_uuid Kelvane)"
actual=$(WINEDEBUG=-all WINEPREFIX="$wineprefix" wine "$outside/client/sdk_client.exe" | tr -d '\r')
[ "$actual" = "$expected" ] && pass || die "sdk client printed '$actual', expected '$expected'"
passed "sdk: find_package(Kelvane) client built outside the clone and ran"

# The SDK README's project as written: its CMakeLists.txt, its commands, run in
# a folder of its own with SDK set; the guide's lines for a project are among
# those of that CMakeLists.txt.
block() {  # block FILE LANGUAGE N: the Nth fenced block of LANGUAGE in FILE
  awk -v lang="$2" -v n="$3" '/^```/ { if (inside) { inside = 0; next } if ($0 == "```" lang) { count++; inside = (count == n) } next }
                              inside' "$1"
}
project=$outside/readme_project
mkdir -p "$project"
block "$sdk/README.md" cmake 1 >"$project/CMakeLists.txt"
cp "$src/client_project/main.cpp" "$project/main.cpp"
commands=$(block "$sdk/README.md" sh 2)
[ -n "$commands" ] && [ -s "$project/CMakeLists.txt" ] && pass || die "the SDK README has no project to build"
actual=$(cd "$project" && SDK=$sdk WINEDEBUG=-all WINEPREFIX="$wineprefix" \
         bash -euo pipefail -c "$commands" 2>&1 | tail -n 1 | tr -d '\r') && pass ||
  die "the SDK README's commands failed: $actual"
[ "$actual" = "$expected" ] && pass || die "the SDK README's project printed '$actual', expected '$expected'"
while IFS= read -r line; do
  grep -q -x -F -- "$line" "$project/CMakeLists.txt" && pass ||
    die "the guide's project line '$line' is not in the SDK README's project"
done < <(block "$src/../../docs/guide.md" cmake 1)
passed "sdk: the SDK README's project built and ran as written"

[ "$build_type" = Release ] || { echo "sdk: a $build_type build ships no separate symbols"; verdict; }
for binary in bin/kelvane.dll bin/kelvaneps.dll bin/tavsim.dll bin/kelvane.exe bin/kelvane-surrogate.exe \
              bin/x64/kelvaneps.dll bin/x64/kelvane.exe bin/kelvaneauto.dll bin/x64/kelvaneauto.dll; do
  symbols=debug/${binary#bin/}.debug
  [ -f "$sdk/$symbols" ] && pass || die "no $symbols"
  # The 64-bit side needs the 64-bit tools to be read.
  reader=$objdump
  [[ $binary == bin/x64/* ]] && reader=${objdump/i686-w64-mingw32/x86_64-w64-mingw32}
  if "$reader" -h "$sdk/$binary" | grep -q ' \.debug_'; then die "$binary is not stripped"; fi
  "$reader" -h "$sdk/$binary" | grep -q ' \.gnu_debuglink' && pass || die "$binary names no symbols file"
done
# DllGetClassObject's address, from the export table (ordinal 2).
base=$("$objdump" -p "$sdk/bin/kelvane.dll" | awk '/^ImageBase/ { print $2 }')
rva=$("$objdump" -p "$sdk/bin/kelvane.dll" | sed -n 's/.*+base\[ *2\] \([0-9a-f]*\) Export RVA.*/\1/p')
address=$(printf '0x%x' $((0x$base + 0x$rva)))
where() { "$addr2line" -f -e "$outside/symbols/kelvane.dll" "$address" | tr '\n' ' '; }
mkdir -p "$outside/symbols"
cp "$sdk/bin/kelvane.dll" "$outside/symbols/"
[[ $(where) == "?? ??:0 " ]] && pass || die "the stripped DLL alone still names $address: $(where)"
cp "$sdk/debug/tavsim.dll.debug" "$outside/symbols/kelvane.dll.debug"
[[ $(where) == "?? ??:0 " ]] && pass || die "another binary's symbols were taken for kelvane.dll's: $(where)"
cp "$sdk/debug/kelvane.dll.debug" "$outside/symbols/"
[[ $(where) =~ ^DllGetClassObject@12\ /kelvane/src/com/ModuleEntryPoints\.cpp:[0-9]+\ $ ]] && pass ||
  die "with its symbols beside it, kelvane.dll's $address is '$(where)'"
passed "sdk: stripped binaries; with debug/ beside them, $address is $(where)"
verdict
