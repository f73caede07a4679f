#!/usr/bin/env bash
# What a 64-bit client needs registered, in a 64-bit prefix: the 32-bit DLLs
# land in the 32-bit registry view (the type library, whose key both views
# share, as win32), the 64-bit proxy/stub DLL in the 64-bit
# view, the class's AppID in both; without the 64-bit proxy a 64-bit client
# gets a plain failure; and unregistering both proxies and the surrogate
# entries leaves the registry as it was before, in both views.
#   check_registration64.sh BUILD WORK
set -euo pipefail
export KELVANE_BUILD=$1
work=$2
source "$(dirname "$0")/prefix64.sh"
source "$(dirname "$0")/../support/checks.sh"
x64_prefix_up "$work"
unset TAVSIM_DATA TAVSIM_STORAGE
b=$KELVANE_BUILD

# key VIEW KEY: the key's values as reg prints them, or nothing if it is missing.
key() {
  local text
  text=$(wine_bounded reg query "HKLM\\Software\\Classes\\$2" /reg:"$1" 2>/dev/null) && tr -d '\r' <<<"$text"
  return 0
}
value() { key "$1" "$2" | sed -nE "s/^ +$3 +REG_SZ +//p"; }
# Both registry views of the keys that COM registration writes, as text.
export_classes() {
  local view tree
  for view in 32 64; do
    : >"$1.$view"
    for tree in CLSID Interface AppID; do
      wine_bounded reg export "HKLM\\Software\\Classes\\$tree" "$(timeout 30 winepath -w "$work/export")" /y /reg:$view >/dev/null
      iconv -f UTF-16LE -t UTF-8 "$work/export" | tr -d '\r' >>"$1.$view"
    done
  done
}
proxy_clsid='{D07DB835-5F6A-4D93-855A-3FD88E01C01F}'
iid_kelvane=$(idl_uuid IKelvane)
count64() { timeout 60 wine "$b/bin/x64/kelvane.exe" count /demo/CONFIG/Axes >"$work/out" 2>"$work/err" </dev/null; }

# --- the 32-bit servers, as on any machine; then the registry as it is without the 64-bit side
x64_registered kelvane.dll tavsim.dll && pass || fail "registering the 32-bit servers"
[ -n "$(key 32 "CLSID\\$kelvane_clsid\\InprocServer32")" ] && pass || fail "kelvane.dll is not in the 32-bit view"
[ -z "$(key 64 "CLSID\\$kelvane_clsid")" ] && pass || fail "kelvane.dll wrote its class into the 64-bit view"
# The type library's key is one for both views: a 64-bit client reads the same win32 entry.
for view in 32 64; do
  [ "$(value $view "TypeLib\\$(idl_uuid KELVANELib)\\1.0\\409\\win32" '\(Default\)')" = \
    "$(timeout 30 winepath -w "$b/server/kelvane.dll")" ] && pass || fail "the type library is not registered as win32 in the $view-bit view"
done
export_classes "$work/before"

# --- the 64-bit client finds the ProgID, and the identifiers of its GUID library are the registered ones
timeout 60 wine "$b/x64/kelvane_layout64.exe" </dev/null | tr -d '\r' >"$work/layout" && pass || fail "the 64-bit layout program failed"
grep -qxF "CLSID_Kelvane $kelvane_clsid" "$work/layout" && pass || fail "CLSID_Kelvane: $(head -1 "$work/layout")"
grep -qxF "Kelvane.Kelvane $kelvane_clsid" "$work/layout" && pass || fail "the ProgID in the 64-bit process: $(tail -1 "$work/layout")"
grep -qxF "IID_IKelvane $iid_kelvane" "$work/layout" && pass || fail "IID_IKelvane of the 64-bit library"

# --- both proxies and the surrogate: each where it belongs
x64_registered -s kelvaneps.dll && pass || fail "registering the 32-bit proxy and the surrogate"
if count64; then fail "a 64-bit client got Kelvane without the 64-bit proxy"; fi
grep -q 'CoCreateInstance failed: 0x80040154 REGDB_E_CLASSNOTREG' "$work/err" && pass ||
  fail "without the 64-bit proxy: $(cat "$work/err")"
x64_registered x64/kelvaneps.dll && pass || fail "registering the 64-bit proxy"
for view in 32 64; do
  [ "$(value $view "Interface\\$iid_kelvane\\ProxyStubClsid32" '\(Default\)')" = "$proxy_clsid" ] && pass ||
    fail "no proxy of IKelvane in the $view-bit view"
  [ "$(value $view "CLSID\\$kelvane_clsid" AppID)" = "$kelvane_clsid" ] && pass || fail "no AppID in the $view-bit view"
done
[ "$(value 32 "CLSID\\$proxy_clsid\\InprocServer32" '\(Default\)')" = "$(timeout 30 winepath -w "$b/bin/kelvaneps.dll")" ] && pass ||
  fail "the 32-bit view's proxy is not the 32-bit DLL"
[ "$(value 64 "CLSID\\$proxy_clsid\\InprocServer32" '\(Default\)')" = "$(timeout 30 winepath -w "$b/bin/x64/kelvaneps.dll")" ] && pass ||
  fail "the 64-bit view's proxy is not the 64-bit DLL"
[ -z "$(key 64 "CLSID\\$kelvane_clsid\\InprocServer32")" ] && pass || fail "a 64-bit view InprocServer32 for the 32-bit class"
[ "$(value 32 "AppID\\$kelvane_clsid" DllSurrogate)" = "$(timeout 30 winepath -w "$b/bin/kelvane-surrogate.exe")" ] && pass ||
  fail "the AppID names no surrogate"
count64 && [ "$(tr -d '\r' <"$work/out")" = 35 ] && pass || fail "the 64-bit client: $(cat "$work/out" "$work/err")"
# (The surrogate stays: the client that had no proxy never released what
# the surrogate marshaled for it, and COM forgets that only after minutes.)

# --- unregistered again: nothing of either proxy or the surrogate is left, in either view
x64_registered -u -s x64/kelvaneps.dll kelvaneps.dll && pass || fail "unregistering the proxies and the surrogate"
export_classes "$work/after"
for view in 32 64; do
  diff "$work/before.$view" "$work/after.$view" >"$work/left.$view" && pass ||
    fail "left in the $view-bit view: $(head -20 "$work/left.$view")"
done

echo "64-bit registration: each DLL in its own view, the AppID in both, nothing left behind"
verdict
