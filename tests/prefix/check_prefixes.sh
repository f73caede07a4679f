#!/usr/bin/env bash
# The build tree's prefixes as the tests use them: copies of one template
# that share its program images and nothing that Wine writes. What a test
# registers stays in its own copy, the template never changes, and a copy
# that is older than the template or was left half made is made again.
set -euo pipefail
work=$1 dll=$2
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../../scripts/idl-uuid.sh"

on_exit wine_prefix_down "$work/a"
on_exit wine_prefix_down "$work/b"
rm -rf "$work"
mkdir -p "$work"

wine_prefix_make "$work/a"
wine_prefix_make "$work/b"
template=$(wine_prefix_template_of "$work/a")
[ -f "$template/system.reg" ] && pass || fail "no template at $template"
# A fingerprint of everything in the template: names, sizes, contents of what Wine writes.
fingerprint() { (cd "$template" && find . -printf '%p %s\n' | sort && cat ./*.reg | md5sum); }
before=$(fingerprint)

# --- what is shared and what is not
links() { stat -c %h "$1"; }
for file in drive_c/windows/system32/ole32.dll drive_c/windows/syswow64/ole32.dll; do
  [ -f "$work/a/$file" ] || continue
  [ "$(stat -c %i "$work/a/$file")" = "$(stat -c %i "$template/$file")" ] && pass || fail "$file is not shared"
done
for file in system.reg user.reg userdef.reg drive_c/windows/win.ini; do
  [ "$(links "$work/a/$file")" = 1 ] && pass || fail "$file of a copy has $(links "$work/a/$file") links"
done
used=$(du -sm "$template" "$work/a" | awk 'NR == 2 {print $1}')  # du counts a shared file once
[ "$used" -lt 50 ] && pass || fail "a copy takes $used MB beside its template"

# --- a registration lands in one copy alone, in the 32-bit view
clsid=$(idl_uuid Kelvane)
query() { WINEPREFIX=$1 WINEDEBUG=-all timeout 60 wine reg query "HKCR\\CLSID\\$clsid" /reg:"$2" >/dev/null 2>&1; }
WINEPREFIX=$work/a WINEDEBUG=-all timeout 60 wine regsvr32 /s "Z:$dll" </dev/null && pass ||
  fail "regsvr32 in a copy failed"
query "$work/a" 32 && pass || fail "the class is not registered in the copy's 32-bit view"
query "$work/a" 64 && fail "the 32-bit class landed in the copy's 64-bit view"
query "$work/b" 32 && fail "a registration in one copy shows in another"
wine_prefix_down "$work/a"
wine_prefix_down "$work/b"  # both hives written out
[ "$(fingerprint)" = "$before" ] && pass || fail "running programs in the copies changed the template"

# --- a copy older than the template, or half made, is made again; a whole one stays
wine_prefix_make "$work/a"
query "$work/a" 32 && pass || fail "a whole copy of the current template was made again"
wine_prefix_down "$work/a"
printf '1\r\n' >"$work/a/.update-timestamp"
wine_prefix_make "$work/a"
query "$work/a" 32 && fail "a copy of an older template was kept"
wine_prefix_down "$work/a"
rm "$work/b/system.reg"
mkdir -p "$work/c.part.1"  # what a copy killed half way leaves
wine_prefix_make "$work/b"
wine_prefix_make "$work/c"
for copy in b c; do
  cmp -s "$work/$copy/system.reg" "$template/system.reg" && pass || fail "copy $copy was not made again from the template"
done

echo "prefixes: copies share the template's images, keep their own registry, and are made again when stale"
verdict
