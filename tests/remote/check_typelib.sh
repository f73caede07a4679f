#!/usr/bin/env bash
# The built type library dumps exactly as expected/kelvane.tlb.txt.
#   check_typelib.sh PREFIX TYPELIB_DUMP_EXE TLB EXPECTED
set -euo pipefail
prefix=$1 dump=$2 tlb=$3 expected=$4
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
wine_prefix_up "$prefix"
actual=$(timeout 60 wine "$dump" "$(winepath -w "$tlb")" | tr -d '\r')
if ! diff <(cat "$expected") <(echo "$actual"); then
  echo "FAIL: the type library differs from $expected" >&2
  exit 1
fi
echo "type library: $(grep -c '^typeinfo' "$expected") typeinfos, identical field by field"
