#!/usr/bin/env bash
# kelvaneauto.dll's registration by regsvr32 in a 64-bit prefix, where the
# ProgIDs, the type library and its interfaces' keys are one for both
# bitnesses: each DLL's unregistration leaves what the other still needs,
# the last one takes everything away, and a second /u succeeds.
#   check_registration.sh WORK BUILD
set -euo pipefail
work=$1
export KELVANE_BUILD=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x64/prefix64.sh"
x64_prefix_up "$work"

source "$here/automation-test.sh"
clsid=$(automation_id KelvaneDomain) libid=$(automation_id KelvaneAutomation)
domain_iid=$(automation_id IKelvaneDomain) names_iid=$(automation_id ITypeNames)
dll32=$(winepath -w "$KELVANE_BUILD/bin/kelvaneauto.dll")
dll64=$(winepath -w "$KELVANE_BUILD/bin/x64/kelvaneauto.dll")
# shellcheck disable=SC2317  # both are called through check
regsvr32() { wine_bounded 'C:\windows\syswow64\regsvr32.exe' /s "$@"; }
# shellcheck disable=SC2317
regsvr64() { timeout 60 /usr/lib/wine/wine64 'C:\windows\system32\regsvr32.exe' /s "$@" </dev/null; }
has() {  # KEY [VIEW]: the key is there
  wine_bounded reg query "HKCR\\$1" ${2:+/reg:$2} >/dev/null 2>&1
}
value_of() {  # KEY VIEW: its default value
  wine_bounded reg query "HKCR\\$1" /ve /reg:"$2" 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ +\(Default\) +REG_SZ +//p'
}
shared_keys() {  # "there" or "gone": every shared key at once
  local key state=there any=0 all=1
  for key in Kelvane.Automation Kelvane.Automation.1 "TypeLib\\$libid" "Interface\\$domain_iid" \
             "Interface\\$names_iid"; do
    if has "$key"; then any=1; else all=0; fi
  done
  [ $all = 1 ] || state=gone
  [ $any = $all ] || state=partly
  echo $state
}

check "regsvr32 of the 32-bit DLL" regsvr32 "$dll32"
check "regsvr32 of the 64-bit DLL" regsvr64 "$dll64"
check "the 32-bit view names the 32-bit DLL" \
  test "$(value_of "CLSID\\$clsid\\InprocServer32" 32)" = "$dll32"
check "the 64-bit view names the 64-bit DLL" \
  test "$(value_of "CLSID\\$clsid\\InprocServer32" 64)" = "$dll64"
check "CurVer" test "$(value_of 'Kelvane.Automation\CurVer' 64)" = Kelvane.Automation.1
check "the type library for both platforms" \
  bash -c "$(declare -f wine_bounded has); has 'TypeLib\\$libid\\1.0\\0\\win32' && has 'TypeLib\\$libid\\1.0\\0\\win64'"
check "the dual interface by the type-library marshaler" \
  test "$(value_of "Interface\\$domain_iid\\ProxyStubClsid32" 64)" = "{00020424-0000-0000-C000-000000000046}"

check "unregistering the 32-bit DLL" regsvr32 /u "$dll32"
check "its class key goes" bash -c "$(declare -f wine_bounded has); ! has 'CLSID\\$clsid' 32"
check "the shared keys stay for the 64-bit DLL" test "$(shared_keys)" = there
check "only the 32-bit entry of the type library goes" \
  bash -c "$(declare -f wine_bounded has); ! has 'TypeLib\\$libid\\1.0\\0\\win32' && has 'TypeLib\\$libid\\1.0\\0\\win64'"
echo 'WScript.Echo(new ActiveXObject("Kelvane.Automation").Url === "");' >"$work/create.js"
check "a 64-bit script still creates the object" \
  test "$(cd "$work" && timeout 60 /usr/lib/wine/wine64 'C:\windows\system32\cscript.exe' //nologo create.js </dev/null | tr -d '\r')" = -1

check "unregistering the 64-bit DLL" regsvr64 /u "$dll64"
check "its class key goes" bash -c "$(declare -f wine_bounded has); ! has 'CLSID\\$clsid' 64"
check "then every shared key goes" test "$(shared_keys)" = gone
check "a second /u succeeds" regsvr64 /u "$dll64"

# The other order, and one bitness alone.
check "regsvr32 of both again" bash -c "$(declare -f wine_bounded regsvr32 regsvr64); regsvr32 '$dll32' && regsvr64 '$dll64'"
check "unregistering the 64-bit DLL first" regsvr64 /u "$dll64"
check "the shared keys stay for the 32-bit DLL" test "$(shared_keys)" = there
check "the 32-bit class stays" test "$(value_of "CLSID\\$clsid\\InprocServer32" 32)" = "$dll32"
check "unregistering the 32-bit DLL last" regsvr32 /u "$dll32"
check "nothing is left" test "$(shared_keys)" = gone
check "the 32-bit DLL alone" regsvr32 "$dll32"
check "and away again" regsvr32 /u "$dll32"
check "nothing is left after it" test "$(shared_keys)" = gone

verdict
