#!/usr/bin/env bash
# tavsim.dll as a module: exactly its four exports, only system imports, and
# registration through regsvr32 in a Wine prefix of these tests' own, after
# which the COM run time finds both classes and the demo data beside the DLL.
set -euo pipefail
dll=$1 probe=$2 objdump=$3 prefix=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

# --- the export and import tables
bash "$(dirname "$0")/../support/check-exports.sh" "$objdump" "$dll" \
  "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer" \
  "kernel32 advapi32 user32 ole32 oleaut32 msvcrt rpcrt4" || fail "the export or import table is not the module's"
echo "module: four exports with ordinals 1-4, system imports only"

# --- registration in the tests' own prefix
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../../scripts/idl-uuid.sh"
wine_prefix_up "$prefix"
controller_clsid=$(idl_uuid TavControllerObject)
binder_clsid=$(idl_uuid TavUrlBinder)
unset TAVSIM_DATA TAVSIM_STORAGE
windll=$(winepath -w "$dll")

wine regsvr32 /s "$windll" || fail "regsvr32 failed"
for clsid in "$controller_clsid" "$binder_clsid"; do
  entry=$(wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" 2>/dev/null | tr -d '\r')
  grep -qF "ThreadingModel    REG_SZ    Both" <<<"$entry" || fail "no ThreadingModel Both for $clsid: $entry"
  grep -qiF "(Default)    REG_SZ    $windll" <<<"$entry" || fail "no module path for $clsid: $entry"
done
echo "registered: both classes, InprocServer32 with ThreadingModel Both"

expected="create 0x00000000
init 0x00000000
send 0x00000000 status 0x00000000
$(tr '\n' '|' < "$(dirname "$dll")/tavsim-data/demo/Programs")
bind 0x00000000 status 0x00000000"
actual=$(wine "$probe" demo /demo/CONFIG/Programs | tr -d '\r')
[ "$actual" = "$expected" ] || fail "probe printed
$actual
expected
$expected"
actual=$(wine "$probe" nosuch /nosuch/CONFIG/Programs | tr -d '\r')
expected="create 0x00000000
init 0x80070003
bind 0x00000000 status 0x80070003"
[ "$actual" = "$expected" ] || fail "probe printed for an unknown controller
$actual"
echo "created through COM: the demo data beside the DLL answers"

wine regsvr32 /u /s "$windll" || fail "regsvr32 /u failed"
for clsid in "$controller_clsid" "$binder_clsid"; do
  if wine reg query "HKCR\\CLSID\\$clsid" >/dev/null 2>&1; then fail "$clsid still registered"; fi
done
wine reg query 'HKCR\CLSID' >/dev/null 2>&1 || fail "HKCR\\CLSID is gone"
echo "unregistered: both class keys removed, CLSID kept"
