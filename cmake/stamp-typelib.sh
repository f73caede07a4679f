#!/usr/bin/env bash
# stamp-typelib.sh TLB EPOCH: widl writes the time of the build into the type
# library twice, as custom data: the text "Created by WIDL version 7.0 at Thu
# Dec 24 08:11:29 2026" (local time, ctime's form) and the same moment as a
# 32-bit time_t (a VT_UI4 value, 13 00 and four bytes, little-endian). This
# puts the time EPOCH (seconds since 1970) in their place, the text in UTC,
# each in its own length, so that two builds of one source give one file.
set -euo pipefail
tlb=$1 epoch=$2
export LC_ALL=C
fail() { echo "stamp-typelib: $*" >&2; exit 1; }
# The time_t has 32 bits, and ctime's text keeps its length up to the year 9999.
[[ $epoch =~ ^[0-9]+$ ]] && [ "$epoch" -le 4294967295 ] ||
  fail "the time must be 0 to 4294967295 seconds since 1970, not '$epoch'"

when='[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]\{8\} [0-9]\{4\}'
texts=$(grep -a -o "Created by WIDL version [0-9.]* at $when" "$tlb" || true)
[ "$(grep -c . <<<"$texts")" -eq 1 ] || fail "expected one widl time stamp in $tlb, found: $texts"
built=$(date -d "${texts##* at }" +%s)

# The time_t: the one VT_UI4 that holds that moment (a second either way, in
# case widl read the clock twice).
hex=$(od -An -tx1 -v "$tlb" | tr -d ' \n')
le() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
found=()
for t in $((built - 1)) "$built" $((built + 1)); do
  while IFS= read -r at; do
    [ -n "$at" ] && [ $((at % 2)) -eq 0 ] && found+=($((at / 2 + 2)))
  done < <(grep -ob "1300$(le "$t")" <<<"$hex" | cut -d: -f1)
done
[ "${#found[@]}" -eq 1 ] || fail "expected one time_t of $built in $tlb, found ${#found[@]}"
bytes=$(le "$epoch" | sed 's/\(..\)/\\x\1/g')
printf '%b' "$bytes" | dd of="$tlb" bs=1 seek="${found[0]}" conv=notrunc status=none

stamp=$(date -u -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
sed -i "s/\\(Created by WIDL version [0-9.]* at \\)$when/\\1$stamp/" "$tlb"
