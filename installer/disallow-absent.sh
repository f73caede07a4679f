#!/usr/bin/env bash
# disallow-absent.sh MSIINFO MSIBUILD MSI FEATURE...: sets the attribute
# "cannot be absent" (msidbFeatureAttributesUIDisallowAbsent, 16) of each
# FEATURE in the Feature table of MSI, which wixl leaves out. The table is
# exported, the column changed and the table imported again; a FEATURE that
# the table does not hold is an error.
set -euo pipefail
msiinfo=$1 msibuild=$2 msi=$3
shift 3
[ $# -gt 0 ] || exit 0
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$msiinfo" export "$msi" Feature >"$work/Feature.idt"
# Three header lines, then: Feature, Feature_Parent, Title, Description,
# Display, Level, Directory_, Attributes; lines end in CR LF.
awk -F'\t' -v OFS='\t' -v names="$*" '
  BEGIN { n = split(names, list, " "); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
  NR > 3 && ($1 in wanted) { sub(/\r$/, "", $8); if (int($8 / 16) % 2 == 0) $8 += 16; $8 = $8 "\r"; found[$1] = 1 }
  { print }
  END { for (name in wanted) if (!(name in found)) { print "disallow-absent: no feature " name > "/dev/stderr"; exit 1 } }
' "$work/Feature.idt" >"$work/Feature.new"
mv "$work/Feature.new" "$work/Feature.idt"
"$msibuild" "$msi" -i "$work/Feature.idt"
