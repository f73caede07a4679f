# shellcheck shell=bash
# Sourced by the package tests: the state of a Wine prefix, to compare
# before an install and after the removal.
#
# registry SCRATCH: the registry, both views of HKLM and HKCU, one
#   "VIEW key<TAB>value" line per value and one "VIEW key<TAB>" per key,
#   without what Wine itself changes on every start (the display driver's
#   keys and texts); SCRATCH is a folder for its export.
# files: every path on drive C.
# state_changes BEFORE NOW: what differs between two registry or file
#   listings, "added: ...; removed: ..." (nothing when they agree), leaving
#   aside the installer's own empty keys (a key line with no value under it
#   is all that is let pass) and folder for its bookkeeping, which may stay:
#   Windows has them from the start.

registry() {
  local hive view
  for hive in HKLM:32 HKLM:64 HKCU:32; do
    view=${hive#*:} hive=${hive%:*}
    wine reg export "$hive" "$1/export.reg" /y /reg:"$view" >/dev/null
    iconv -f UTF-16 -t UTF-8 "$1/export.reg" | tr -d '\r' |
      awk -v view="$view" '/^\[.*\]$/ { key = view " " substr($0, 2, length($0) - 2); print key "\t"; next }
           /^Windows Registry Editor/ || /^$/ { next }
           { line = $0
             if (continued) { sub(/^ +/, "", line); value = value line } else value = line
             continued = value ~ /\\$/
             if (continued) sub(/\\$/, "", value); else print key "\t" value }'
  done | grep -v -E '^(32|64) HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\|"DriverDateData"=|"DriverError"=' |
    sort -u
}

files() { (cd "$WINEPREFIX/drive_c" && find . | sort); }

state_changes() {
  local left gone tab=$'\t'
  left=$(comm -13 "$1" "$2" |
         grep -v -x -E "(32|64) HKEY_LOCAL_MACHINE\\\\Software\\\\(Classes|Microsoft\\\\Windows\\\\CurrentVersion)\\\\Installer(\\\\[^$tab]*)?$tab|\\./windows/Installer" ||
         true)
  gone=$(comm -23 "$1" "$2")
  [ -z "$left$gone" ] || echo "added: $left; removed: $gone"
}
