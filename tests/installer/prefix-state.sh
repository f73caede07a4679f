# shellcheck shell=bash
# Sourced by the package tests: the state of a Wine prefix, to compare
# before an install and after the removal.
#
# registry SCRATCH: the registry, one "key<TAB>value" line per value and one
#   "key<TAB>" per key, without what Wine itself changes on every start (the
#   display driver's keys and texts); SCRATCH is a folder for its export.
# files: every path on drive C.

registry() {
  local hive
  for hive in HKLM HKCU; do
    wine reg export "$hive" "$1/export.reg" /y >/dev/null
    iconv -f UTF-16 -t UTF-8 "$1/export.reg" | tr -d '\r' |
      awk '/^\[.*\]$/ { key = substr($0, 2, length($0) - 2); print key "\t"; next }
           /^Windows Registry Editor/ || /^$/ { next }
           { line = $0
             if (continued) { sub(/^ +/, "", line); value = value line } else value = line
             continued = value ~ /\\$/
             if (continued) sub(/\\$/, "", value); else print key "\t" value }'
  done | grep -v -E '^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\|"DriverDateData"=|"DriverError"=' |
    sort -u
}

files() { (cd "$WINEPREFIX/drive_c" && find . | sort); }
