#!/usr/bin/env bash
# The MSI's feature Automation for real, in a Wine prefix of its own: it
# installs kelvaneauto.dll with exactly the keys its regsvr32 writes, a
# script uses the installed Kelvane.Automation against the installed
# simulator, and the uninstall takes every key and the file away again.
#   check_msi.sh WORK BUILD MSI
set -euo pipefail
work=$1 msi=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/automation-test.sh"
automation_prefix "$work" "$2"
clsid=$(automation_id KelvaneDomain)
roots=('HKCR\Kelvane.Automation' 'HKCR\Kelvane.Automation.1' "HKCR\\CLSID\\$clsid"
       "HKCR\\TypeLib\\$(automation_id KelvaneAutomation)")
for name in IKelvaneDomain ITypeNames _IKelvaneDomainEvents; do roots+=("HKCR\\Interface\\$(automation_id "$name")"); done
# Every key and value under the roots, with the DLL's folder written <DIR>
# (a folder's trailing backslash, which the installer writes, dropped).
keys() {
  local dir=$1 root
  for root in "${roots[@]}"; do wine_bounded reg query "$root" /s /reg:32 2>/dev/null || true; done |
    tr -d '\r' | grep -v -e '^$' -e '^reg: ' |
    KEYS_DIR=$dir awk '{ dir = ENVIRON["KEYS_DIR"]
                         while ((i = index($0, dir)) > 0) $0 = substr($0, 1, i - 1) "<DIR>" substr($0, i + length(dir))
                         print }' | sed 's/<DIR>\\$/<DIR>/'
}
installed_dll() {
  wine_bounded reg query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve /reg:32 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ +\(Default\) +REG_SZ +//p'
}

check "nothing of it before the install" test -z "$(keys /)"
check "msiexec /i ADDLOCAL=ALL" wine_bounded msiexec /i "$(winepath -w "$msi")" /qn ADDLOCAL=ALL
dll=$(installed_dll)
dir=${dll%\\*}
check "the class names the installed kelvaneauto.dll" test "${dll##*\\}" = kelvaneauto.dll
check "the file is there" test -f "$(winepath -u "$dll")"
keys "$dir" >"$work/keys.msi"
echo 'var d = new ActiveXObject("Kelvane.Automation"); d.Init("/demo/CONFIG/Axes"); WScript.Echo(d.Count + " " + d.TypeNames("natural", "digits").Count);' \
  >"$work/installed.js"
check "a script uses the installed DLLs" \
  test "$(cd "$work" && timeout 60 wine cscript //nologo installed.js </dev/null | tr -d '\r')" = "35 4"

# What regsvr32 of the installed DLL writes, in place of the installer's keys.
check "regsvr32 /u of the installed DLL" wine_bounded regsvr32 /u /s "$dll"
check "removes what the installer wrote" test -z "$(keys "$dir")"
check "regsvr32 of it" wine_bounded regsvr32 /s "$dll"
keys "$dir" >"$work/keys.regsvr32"
check "the package writes exactly what regsvr32 writes" diff -u "$work/keys.regsvr32" "$work/keys.msi"

check "msiexec /x" wine_bounded msiexec /x "$(winepath -w "$msi")" /qn
check "no key is left" test -z "$(keys "$dir")"
check "the file is gone" test ! -e "$(winepath -u "$dll")"

verdict
