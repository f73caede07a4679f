#!/usr/bin/env bash
# kelvane.dll exports exactly its four functions, by name, with ordinals 1 to
# 4, and imports only system DLLs.
set -euo pipefail
objdump=$1 dll=$2
dump=$("$objdump" -p "$dll")
fail=0

# "[   0] +base[   1] 1530 Export RVA" lines give the ordinals, the name
# table gives "[   0] DllCanUnloadNow" in the same order.
ordinals=$(awk '/^Export Address Table --/{f=1;next} f&&/^$/{f=0} f&&/\+base\[/{gsub(/[^0-9]/," ",$0); split($0,a," "); print a[2]}' <<<"$dump" | xargs)
names=$(awk '/^\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^$/{f=0} f&&/\[/{print $NF}' <<<"$dump" | xargs)
if [ "$ordinals" != "1 2 3 4" ]; then echo "ordinals: '$ordinals', expected '1 2 3 4'"; fail=1; fi
expected="DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer"
if [ "$names" != "$expected" ]; then echo "exports: '$names', expected '$expected'"; fail=1; fi

allowed='^(kernel32|advapi32|user32|ole32|oleaut32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
imports=$(awk '/DLL Name:/{print tolower($3)}' <<<"$dump")
[ -n "$imports" ] || { echo "no import table found"; fail=1; }
for name in $imports; do
  if ! [[ $name =~ $allowed ]]; then echo "imports a DLL that is not the system's: $name"; fail=1; fi
done

[ $fail -eq 0 ] && echo "exports: $names (ordinals $ordinals); imports: $(xargs <<<"$imports")"
exit $fail
