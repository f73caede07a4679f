#!/usr/bin/env bash
# Two clean Release builds of the shipped targets give the same bytes, the
# 64-bit side's too (what the SDK installs into bin/x64, lib/x64 and
# debug/x64, and the x64 package):
#   check_reproducible.sh SOURCE_DIR SCRATCH
# one from the clone, which takes its time from the last commit, and one from
# a copy of it in another folder, which has no .git and is given that time in
# SOURCE_DATE_EPOCH; the second starts two seconds later (so that any time of
# the build itself would differ), in another time zone and with another
# umask. The two run side by side; the scratch folder is removed when they
# agree.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
src=$1 scratch=$2

rm -rf "$scratch"
mkdir -p "$scratch/one" "$scratch/elsewhere/copy"
tar -C "$src" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$scratch/elsewhere/copy" -xf -
epoch=$(git -C "$src" log -1 --format=%ct) && pass || die "the source folder is no git checkout"
unset SOURCE_DATE_EPOCH

jobs=$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))
build() {  # build SOURCE BUILD_DIR LOG
  cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1/cmake/i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release >"$3" 2>&1 &&
    cmake --build "$2" -j"$jobs" --target msi >>"$3" 2>&1
}
build "$src" "$scratch/one/build" "$scratch/one.log" &
first=$!
sleep 2
(umask 077; export SOURCE_DATE_EPOCH=$epoch TZ=Pacific/Kiritimati
 build "$scratch/elsewhere/copy" "$scratch/elsewhere/copy/out/two" "$scratch/two.log") &
second=$!
wait $first || { cat "$scratch/one.log"; die "the first build failed"; }
wait $second || { cat "$scratch/two.log"; die "the second build failed"; }

one=$scratch/one/build two=$scratch/elsewhere/copy/out/two
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$one/CMakeCache.txt")
differ=0
for file in server/kelvane.dll server/kelvane.dll.debug bin/tavsim.dll bin/tavsim.dll.debug \
            bin/kelvane.exe bin/kelvane.exe.debug bin/kelvaneps.dll bin/kelvaneps.dll.debug \
            bin/kelvane-surrogate.exe bin/kelvane-surrogate.exe.debug generated/kelvane.tlb generated/kelvane.h \
            generated/kelvane_i.c "kelvane-$version.msi" \
            bin/x64/kelvaneps.dll bin/x64/kelvaneps.dll.debug bin/x64/kelvane.exe bin/x64/kelvane.exe.debug \
            x64/libkelvane_guids.a "kelvane-$version-x64.msi" \
            bin/kelvaneauto.dll bin/kelvaneauto.dll.debug bin/x64/kelvaneauto.dll bin/x64/kelvaneauto.dll.debug \
            generated/kelvaneauto.tlb; do
  [ -f "$one/$file" ] && pass || die "the build made no $file"
  if ! cmp -s "$one/$file" "$two/$file"; then
    echo "differs: $file ($(cmp -l "$one/$file" "$two/$file" 2>/dev/null | wc -l) bytes)"
    differ=1
  fi
done
[ $differ -eq 0 ] && pass || die "two builds of one source differ (both kept in $scratch)"
stamp="Created by WIDL version [0-9.]* at $(date -u -d "@$epoch" '+%a %b %e %H:%M:%S %Y')"
LC_ALL=C grep -a -q "$stamp" "$one/generated/kelvane.tlb" && pass ||
  die "the type library does not carry the last commit's time: $(LC_ALL=C grep -a -o 'Created by WIDL[^\n]*' "$one/generated/kelvane.tlb")"
rm -rf "$scratch"
passed "reproducible: two builds gave the same kelvane.dll, tavsim.dll, kelvane.exe, their symbols, kelvane.tlb, kelvane.h, kelvane_i.c, kelvane-$version.msi, kelvaneauto.dll and its type library, the 64-bit side and kelvane-$version-x64.msi"
verdict
