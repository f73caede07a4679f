#!/usr/bin/env bash
# stamp-typelib.sh TLB EPOCH: widl writes the time of the build into the type
# library ("Created by WIDL version 7.0 at Thu Dec 24 08:11:29 2026"); this
# puts the time EPOCH (seconds since 1970, UTC) in its place, in the same
# ctime form and length, so that two builds of one source give one file.
set -euo pipefail
tlb=$1 epoch=$2
export LC_ALL=C
stamp=$(date -u -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
pattern='Created by WIDL version [0-9.]* at [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]\{8\} [0-9]\{4\}'
count=$(grep -a -o "$pattern" "$tlb" | wc -l)
if [ "$count" -ne 1 ]; then
  echo "stamp-typelib: expected one widl time stamp in $tlb, found $count" >&2
  exit 1
fi
sed -i "s/\\(Created by WIDL version [0-9.]* at \\)[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]\\{8\\} [0-9]\\{4\\}/\\1$stamp/" "$tlb"
