#!/usr/bin/env bash
# kelvane.exe's hints off the in-process path, one row per case: the
# 32-bit and the 64-bit client against a registry that lacks one piece
# after another, in a fresh 64-bit prefix of their own, with the shipped
# files laid out as the SDK has them. Each row checks the exit status and
# stderr exactly.
#   check_hints.sh SOURCE_DIR BUILD WORK
set -euo pipefail
src=$1 build=$2 work=$3
source "$src/scripts/wine-prefix.sh"
source "$src/tests/support/checks.sh"
rm -rf "$work"
mkdir -p "$work/bin/x64" "$work/moved" "$work/other-data"
cp "$build/server/kelvane.dll" "$build/bin/kelvaneps.dll" "$build/bin/kelvane-surrogate.exe" \
   "$build/bin/tavsim.dll" "$build/bin/kelvane.exe" "$work/bin/"
cp -r "$build/bin/tavsim-data" "$work/bin/"
cp -r "$build/bin/tavsim-data/demo" "$work/other-data/"
cp "$build/bin/x64/kelvaneps.dll" "$build/bin/x64/kelvane.exe" "$work/bin/x64/"
wine_prefix_up "$work/wineprefix"
unset TAVSIM_DATA TAVSIM_STORAGE
bin=$(winepath -w "$work/bin")

# row NAME BITS STATUS STDERR ARGS...: kelvane.exe of BITS (32 or 64) exits
# with STATUS and writes exactly STDERR (<BIN> stands for the SDK's bin
# folder) and, on success, 35.
row() {
  local name=$1 bits=$2 status=$3 want=${4//<BIN>/$bin} exe=$bin\\kelvane.exe got=0
  shift 4
  [ "$bits" = 64 ] && exe=$bin\\x64\\kelvane.exe
  timeout 90 wine "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null || got=$?
  local err out
  err=$(tr -d '\r' <"$work/err") out=$(tr -d '\r' <"$work/out")
  if [ "$got" = "$status" ] && [ "$err" = "$want" ] && { [ "$status" != 0 ] || [ "$out" = 35 ]; }; then
    checks_passed=$((checks_passed + 1))
  else
    checks_failed=$((checks_failed + 1))
    echo "FAIL: $name: exit $got (expected $status), stdout '$out', stderr:"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$err") || true
  fi
}
register() { wine regsvr32 /s "$bin\\$1" </dev/null; }
# A surrogate still serving would answer with what it loaded before: each
# state begins once it has ended by itself (it does soon after its last
# client; a killed one would leave its class registered in Wine for good).
surrogate_ended() {
  wine_prefix_surrogate_ended "$WINEPREFIX" || fail "a surrogate did not end"
}
hosting_hint="kelvane: hint: Kelvane is not hosted out of process; register the hosting with: wine \"<BIN>\\kelvane-surrogate.exe\" /RegServer"
proxy64_hint="kelvane: hint: the 64-bit kelvaneps.dll is not registered, so Kelvane's interfaces cannot reach this program; register it with: wine regsvr32 \"<BIN>\\x64\\kelvaneps.dll\""

# --- kelvane.dll and the simulator registered, nothing for out of process
register kelvane.dll
register tavsim.dll
row "no hosting, 32-bit --out-of-process" 32 1 "kelvane: CoCreateInstance failed: 0x80040154 REGDB_E_CLASSNOTREG
$hosting_hint" count /demo/CONFIG/Axes --out-of-process
row "no hosting, 64-bit" 64 1 "kelvane: CoCreateInstance failed: 0x80040152 REGDB_E_KEYMISSING
$hosting_hint" count /demo/CONFIG/Axes

# --- the hosting, but no proxy/stub DLL
wine "$bin\\kelvane-surrogate.exe" /RegServer </dev/null
row "no proxy/stub, 32-bit --out-of-process" 32 1 "kelvane: CoCreateInstance failed: 0x80004002 E_NOINTERFACE
kelvane: hint: kelvaneps.dll is not registered, so Kelvane's interfaces cannot cross to the surrogate; register it with: wine regsvr32 \"<BIN>\\kelvaneps.dll\"" \
  count /demo/CONFIG/Axes --out-of-process
row "no proxy/stub, 64-bit" 64 1 "kelvane: CoCreateInstance failed: 0x80004002 E_NOINTERFACE
$proxy64_hint" count /demo/CONFIG/Axes

# --- the 32-bit proxy/stub alone
register kelvaneps.dll
row "the 32-bit proxy/stub alone, 64-bit" 64 1 "kelvane: CoCreateInstance failed: 0x80040154 REGDB_E_CLASSNOTREG
$proxy64_hint" count /demo/CONFIG/Axes

# --- everything registered: the failures of the controller's side
register x64\\kelvaneps.dll
row "everything registered, 64-bit" 64 0 "" count /demo/CONFIG/Axes
row "everything registered, 32-bit --out-of-process" 32 0 "" count /demo/CONFIG/Axes --out-of-process
# The controller's own text says what it refused, in process; a hint adds
# only what holds for any controller-access component.
row "a blank at the end of the URL" 32 1 "kelvane: Init failed: 0x8007007B HRESULT_FROM_WIN32(ERROR_INVALID_NAME)
kelvane: error trace: Couldn't create controller connection:KelvaneImpl[104]; 
kelvane: controller: domain name \"Axes \" ends in a dot or a blank, which a file name cannot" \
  count "/demo/CONFIG/Axes "
row "a dot at the end of the controller" 32 1 "kelvane: Init failed: 0x8007007B HRESULT_FROM_WIN32(ERROR_INVALID_NAME)
kelvane: error trace: Failed initializing OB:KelvaneImpl[76]; 
kelvane: controller: controller name \"demo.\" ends in a dot or a blank, which a file name cannot" \
  count "/demo./CONFIG/Axes"
TAVSIM_STORAGE=$bin\\tavsim-data row "the storage folder is the data folder" 32 1 \
  "kelvane: Init failed: 0x800700A1 HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)
kelvane: error trace: Failed initializing OB:KelvaneImpl[76]; 
kelvane: controller: the storage folder \"<BIN>\\tavsim-data\" is the data folder \"<BIN>\\tavsim-data\" or lies inside it, and the data folder is never written" \
  count /demo/CONFIG/Axes
# Out of process the simulator runs in the surrogate, which reads no
# client's TAVSIM_DATA, only the user's settings: a client that started the
# surrogate with one TAVSIM_DATA holds it while another, with another, asks;
# the asking client warns that its own is not what the surrogate uses. Under
# Wine the controller's text does not cross the process boundary, and the
# client names no folder at all rather than one the simulator did not read.
surrogate_ended
mkdir -p "$work/surrogate-data"
cp -r "$build/bin/tavsim-data/demo" "$work/surrogate-data/"
rm -f "$work/hold" && mkfifo "$work/hold"
TAVSIM_DATA=$(winepath -w "$work/surrogate-data") timeout 120 wine "$build/tests/cli/kelvane-hold.exe" /demo/CONFIG/Axes \
  <"$work/hold" >"$work/held" 2>/dev/null &
holder=$!
exec 7>"$work/hold"
for _ in $(seq 300); do [ -s "$work/held" ] && break; sleep 0.1; done
[ "$(tr -d '\r' <"$work/held")" = held ] && pass || fail "the first client holds no object: $(cat "$work/held")"
other_data=$(winepath -w "$work/other-data")
data_warning="kelvane: warning: TAVSIM_DATA is \"$other_data\", which the surrogate does not read: its simulator uses \"<BIN>\\tavsim-data\" (the default); to use it there too: kelvane settings --data \"$other_data\""
TAVSIM_DATA=$other_data row "an unknown controller in another client's surrogate" 64 1 \
  "$data_warning
kelvane: Init failed: 0x80070003 HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)
kelvane: error trace: Failed initializing OB:KelvaneImpl[76]; " \
  count /nosuch/CONFIG/Axes
TAVSIM_DATA=$other_data row "an unknown domain in another client's surrogate" 32 1 \
  "$data_warning
kelvane: Init failed: 0x80070002 HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
kelvane: error trace: Couldn't create controller connection:KelvaneImpl[104]; " \
  count /demo/CONFIG/Nosuch --out-of-process
exec 7>&-
wait "$holder" && pass || fail "the first client did not end well"

# --- kelvane.dll registered from a folder, then taken away from it
surrogate_ended
cp "$work/bin/kelvane.dll" "$work/moved/"
wine regsvr32 /s "$(winepath -w "$work/moved/kelvane.dll")" </dev/null
rm "$work/moved/kelvane.dll"
moved_hint="kelvane: hint: kelvane.dll is registered as \"$(winepath -w "$work/moved")\\kelvane.dll\", which is not there; register it where it is with: wine regsvr32 \"<BIN>\\kelvane.dll\""
row "a registered DLL moved away, in process" 32 1 "kelvane: CoCreateInstance failed: 0x80070005 E_ACCESSDENIED
$moved_hint" count /demo/CONFIG/Axes
row "a registered DLL moved away, 64-bit" 64 1 "kelvane: CoCreateInstance failed: 0x80004002 E_NOINTERFACE
$moved_hint" count /demo/CONFIG/Axes

# --- kelvane.dll not registered at all
register kelvane.dll
wine regsvr32 /u /s "$bin\\kelvane.dll" </dev/null
row "kelvane.dll not registered" 32 1 "kelvane: CLSIDFromProgID(\"Kelvane.Kelvane\") failed: 0x800401F3 CO_E_CLASSSTRING
kelvane: hint: kelvane.dll is not registered; register it with: wine regsvr32 \"<BIN>\\kelvane.dll\"" \
  count /demo/CONFIG/Axes
row "kelvane.dll not registered, 64-bit" 64 1 "kelvane: CLSIDFromProgID(\"Kelvane.Kelvane\") failed: 0x800401F3 CO_E_CLASSSTRING
kelvane: hint: kelvane.dll is not registered; register it with: wine regsvr32 \"<BIN>\\kelvane.dll\"" \
  count /demo/CONFIG/Axes

wine_prefix_down "$WINEPREFIX"
[ "$checks_failed" = 0 ] && rm -rf "$work"
verdict
