#!/usr/bin/env bash
# A DLL's export and import tables, as objdump reads them:
#   check-exports.sh OBJDUMP DLL EXPORTS IMPORTS
# The DLL exports exactly the names EXPORTS (words, one for each ordinal from
# 1 up, in that order), by name and nothing by ordinal alone; it imports
# something, and only DLLs whose names (case-blind, without ".dll") match one
# of IMPORTS (words, extended regular expressions).
set -euo pipefail
objdump=$1 dll=$2
read -r -a exports <<<"$3"
read -r -a imports <<<"$4"
dump=$("$objdump" -p "$dll")
fail=0

# "[   0] +base[   1] 79b0 Export RVA": the ordinals of the address table.
ordinals=$(sed -nE 's/^[[:space:]]*\[[[:space:]]*[0-9]+\] \+base\[[[:space:]]*([0-9]+)\].*/\1/p' <<<"$dump" | xargs)
# "[   0] DllCanUnloadNow" in the name table: the name's ordinal less the base.
base=$(sed -nE 's/^Export Address Table -- Ordinal Base ([0-9]+).*/\1/p' <<<"$dump")
names=$(awk -v base="${base:-0}" '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
                                 on && NF == 0 {on = 0}
                                 on {gsub(/[][]/, " "); printf "%s@%d ", $2, $1 + base}' <<<"$dump" | xargs)
want_ordinals=$(seq -s ' ' 1 "${#exports[@]}")
want_names=$(for i in "${!exports[@]}"; do printf '%s@%d ' "${exports[i]}" $((i + 1)); done | xargs)
if [ "$ordinals" != "$want_ordinals" ]; then echo "ordinals: '$ordinals', expected '$want_ordinals'"; fail=1; fi
if [ "$names" != "$want_names" ]; then echo "exports: '$names', expected '$want_names'"; fail=1; fi

allowed="^($(IFS='|'; echo "${imports[*]}"))\\.dll$"
dlls=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p' <<<"$dump" | tr '[:upper:]' '[:lower:]' | xargs)
[ -n "$dlls" ] || { echo "no import table found"; fail=1; }
for name in $dlls; do
  if ! [[ $name =~ $allowed ]]; then echo "imports a DLL that is not the system's: $name"; fail=1; fi
done

[ $fail -eq 0 ] && echo "$(basename "$dll") exports: $names; imports: $dlls"
exit $fail
