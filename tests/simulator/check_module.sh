#!/usr/bin/env bash
# tavsim.dll as a module: exactly its four exports, only system imports, and
# registration through regsvr32 in a Wine prefix of these tests' own, after
# which the COM run time finds both classes and the demo data beside the DLL.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
dll=$1 probe=$2 objdump=$3 prefix=$4


# --- the export and import tables
bash "$(dirname "$0")/../support/check-exports.sh" "$objdump" "$dll" \
  "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer" \
  "kernel32 advapi32 user32 ole32 oleaut32 msvcrt ntdll rpcrt4" && pass || die "the export or import table is not the module's"
passed "module: four exports with ordinals 1-4, system imports only"

# --- registration in the tests' own prefix
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../../scripts/idl-uuid.sh"
wine_prefix_up "$prefix"
controller_clsid=$(idl_uuid TavControllerObject)
binder_clsid=$(idl_uuid TavUrlBinder)
unset TAVSIM_DATA TAVSIM_STORAGE
windll=$(winepath -w "$dll")

wine regsvr32 /s "$windll" && pass || die "regsvr32 failed"
for clsid in "$controller_clsid" "$binder_clsid"; do
  entry=$(wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" 2>/dev/null | tr -d '\r')
  grep -qF "ThreadingModel    REG_SZ    Both" <<<"$entry" && pass || die "no ThreadingModel Both for $clsid: $entry"
  grep -qiF "(Default)    REG_SZ    $windll" <<<"$entry" && pass || die "no module path for $clsid: $entry"
done
passed "registered: both classes, InprocServer32 with ThreadingModel Both"

expected="create 0x00000000
init 0x00000000
send 0x00000000 status 0x00000000
$(tr '\n' '|' < "$(dirname "$dll")/tavsim-data/demo/Programs")
bind 0x00000000 status 0x00000000"
actual=$(wine "$probe" demo /demo/CONFIG/Programs | tr -d '\r')
[ "$actual" = "$expected" ] && pass || die "probe printed
$actual
expected
$expected"
actual=$(wine "$probe" nosuch /nosuch/CONFIG/Programs | tr -d '\r')
expected="create 0x00000000
init 0x80070003
bind 0x00000000 status 0x80070003"
[ "$actual" = "$expected" ] && pass || die "probe printed for an unknown controller
$actual"
passed "created through COM: the demo data beside the DLL answers"

wine regsvr32 /u /s "$windll" && pass || die "regsvr32 /u failed"
for clsid in "$controller_clsid" "$binder_clsid"; do
  if wine reg query "HKCR\\CLSID\\$clsid" >/dev/null 2>&1; then die "$clsid still registered"; fi
done
wine reg query 'HKCR\CLSID' >/dev/null 2>&1 && pass || die "HKCR\\CLSID is gone"
passed "unregistered: both class keys removed, CLSID kept"
verdict
