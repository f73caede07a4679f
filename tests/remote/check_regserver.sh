#!/usr/bin/env bash
# shellcheck disable=SC2317  # its checks run functions of its own through check
# The surrogate's own registration, as a server in an EXE has it, and the
# registration script that uses it, in a fresh 64-bit prefix of their own:
#   check_regserver.sh SOURCE_DIR WORK SURROGATE_EXE KELVANE_DLL
# - kelvane-surrogate.exe /RegServer writes the class's AppID value in both
#   registry views and DllSurrogate naming itself, whatever the switch's
#   case or its leading - or /; a second time changes nothing;
# - /UnregServer removes exactly that, leaves the DLL's own registration,
#   and succeeds again when there is nothing left to remove;
# - a switch it does not know is no registration;
# - scripts/register.sh writes the prefix that WINEPREFIX names, says so,
#   and leaves the build folder's prefix alone.
set -euo pipefail
src=$1 work=$2 surrogate=$3 kelvane_dll=$4
source "$src/scripts/wine-prefix.sh"
source "$src/scripts/idl-uuid.sh"
source "$src/tests/support/checks.sh"
rm -rf "$work"
mkdir -p "$work"
wine_prefix_up "$work/wineprefix"


clsid=$(idl_uuid Kelvane)
value() {  # value VIEW KEY NAME
  wine reg query "HKLM\\Software\\Classes\\$2" /v "$3" /reg:"$1" 2>/dev/null | tr -d '\r' |
    sed -nE "s/^ +$3 +REG_SZ +//p"
}
# The class and AppID trees of both views, as text.
classes() {
  local view tree
  for view in 32 64; do
    for tree in CLSID AppID; do
      echo "== $view $tree"
      wine reg export "HKLM\\Software\\Classes\\$tree" "$(winepath -w "$work/export.reg")" /y /reg:$view >/dev/null 2>&1 &&
        iconv -f UTF-16LE -t UTF-8 "$work/export.reg" | tr -d '\r'
    done
  done
}
surrogate_path=$(winepath -w "$surrogate")
run() { wine "$surrogate_path" "$@" </dev/null; }
hosting_written() {
  equals "$(value 32 "CLSID\\$clsid" AppID)" "$clsid" &&
    equals "$(value 64 "CLSID\\$clsid" AppID)" "$clsid" &&
    equals "$(value 64 "AppID\\$clsid" DllSurrogate)" "$surrogate_path"
}

wine regsvr32 /s "$(winepath -w "$kelvane_dll")"
classes >"$work/before"

check "/RegServer succeeds" run /RegServer
check "/RegServer writes the hosting in both views" hosting_written
classes >"$work/registered"
check "-regserver, in other letters, writes it again, the same" run -regserver
check "a second registration changes nothing" diff -u "$work/registered" <(classes)
check "/UnregServer succeeds" run /UnregServer
check "/UnregServer leaves the registry as it was" diff -u "$work/before" <(classes)
check "the DLL's own registration stays" \
  test -n "$(wine reg query "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /reg:32 2>/dev/null)"
check "/UnregServer with nothing to remove succeeds" run -UNREGSERVER
status=0
run /RegServerX || status=$?
check "an unknown switch is no registration (exit 2)" equals "$status" 2
check "an unknown switch wrote nothing" diff -u "$work/before" <(classes)

# --- register.sh in the prefix that WINEPREFIX names
build=$work/build
mkdir -p "$build"
out=$(timeout 120 bash "$src/scripts/register.sh" -s "$surrogate" "$build" "$kelvane_dll")
check "register.sh names the prefix it writes" grep -qxF "register: in the Wine prefix $WINEPREFIX" <<<"$out"
check "register.sh -s wrote the hosting in WINEPREFIX" hosting_written
check "register.sh left the build folder's prefix alone" test ! -e "$build/wineprefix"
timeout 120 bash "$src/scripts/register.sh" -u -s "$surrogate" "$build" "$kelvane_dll" >/dev/null
check "register.sh -u -s removed the hosting" equals "$(value 32 "CLSID\\$clsid" AppID)$(value 64 "AppID\\$clsid" DllSurrogate)" ""

wine_prefix_down "$WINEPREFIX"
[ "$checks_failed" = 0 ] && rm -rf "$work"
verdict
