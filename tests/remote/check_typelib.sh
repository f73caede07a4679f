#!/usr/bin/env bash
# The built type library dumps exactly as expected/kelvane.tlb.txt.
#   check_typelib.sh PREFIX TYPELIB_DUMP_EXE TLB EXPECTED
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
prefix=$1 dump=$2 tlb=$3 expected=$4
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
wine_prefix_up "$prefix"
actual=$(timeout 60 wine "$dump" "$(winepath -w "$tlb")" | tr -d '\r')
diff <(cat "$expected") <(echo "$actual") && pass || die "the type library differs from $expected"
passed "type library: $(grep -c '^typeinfo' "$expected") typeinfos, identical field by field"
verdict
