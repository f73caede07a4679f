#!/usr/bin/env bash
# stamp-msi.sh MSI PACKAGE_CODE EPOCH: wixl gives every package a random
# package code and the build's time as its creation and last-save times. This
# writes PACKAGE_CODE and the time EPOCH (seconds since 1970, UTC) in their
# place, in the summary information stream, so that one source gives one
# package. The three values lie together and keep their lengths:
#   1e 00 00 00 27 00 00 00 {GUID} 00 00   the revision number: the package code
#                                           (38 characters, its NUL, one pad)
#   40 00 00 00 FILETIME                    created
#   40 00 00 00 FILETIME                    last saved
set -euo pipefail
msi=$1 code=$2 epoch=$3
export LC_ALL=C
[[ $code =~ ^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$ ]] ||
  { echo "stamp-msi: not an upper-case braced GUID: $code" >&2; exit 1; }
# grep reads lines, and a FILETIME may hold a line feed: the pattern ends
# before the first one, and the second time's type is checked on its own.
pattern='\x1e\x00\x00\x00\x27\x00\x00\x00\{[0-9A-F-]{36}\}\x00\x00\x40\x00\x00\x00'
offsets=$(grep -obUaP "$pattern" "$msi" | cut -d: -f1 || true)
at=${offsets:-none}
second=
[ "$(wc -w <<<"$offsets")" -eq 1 ] &&
  second=$(dd if="$msi" bs=1 skip=$((at + 60)) count=4 status=none | od -An -tx1 | tr -d ' \n')
if [ "$second" != 40000000 ]; then
  echo "stamp-msi: expected one package code with its two times in $msi, found: $at" >&2
  exit 1
fi

# A FILETIME counts 100 ns steps since 1601, little-endian.
filetime=$(( (epoch + 11644473600) * 10000000 ))
bytes=
for i in 0 1 2 3 4 5 6 7; do
  bytes+=$(printf '\\x%02x' $(( (filetime >> (8 * i)) & 255 )))
done
put() { printf '%b' "$2" | dd of="$msi" bs=1 seek="$1" conv=notrunc status=none; }
put $((at + 8)) "$code"
put $((at + 52)) "$bytes"
put $((at + 64)) "$bytes"
