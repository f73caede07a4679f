#!/usr/bin/env bash
# The real kelvane.exe meets an enumerator whose RemNext fails halfway: a
# stand-in for kelvane.dll, registered as "Kelvane.Kelvane" in a
# prefix of the client's tests, and removed again at the end. The run must
# fail, plain and --json, and say that RemNext failed; the names before the
# failure are the ones printed.
set -euo pipefail
exe=$1 fake_dll=$2 prefix=$3 work=$4

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
wine_prefix_up "$prefix"
rm -rf "$work"
mkdir -p "$work"

clsid='{0C5D3E8A-6B51-4A4E-9C0F-2D7B1E96A4F3}'
classes='HKCR'
unregister() {
  wine reg delete "$classes\\Kelvane.Kelvane" /f >/dev/null 2>&1 || true
  wine reg delete "$classes\\CLSID\\$clsid" /f >/dev/null 2>&1 || true
}
# Unregistered on every way out, before the prefix's server stops.
on_exit unregister
wine reg add "$classes\\Kelvane.Kelvane\\CLSID" /ve /d "$clsid" /f >/dev/null
wine reg add "$classes\\CLSID\\$clsid\\InprocServer32" /ve /d "$(winepath -w "$fake_dll")" /f >/dev/null
wine reg add "$classes\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel /d Both /f >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
names() { local i; for ((i = $1; i < $2; i++)); do echo "n$i"; done; }
quoted() { local i; for ((i = 0; i < $1; i++)); do printf '%s"n%d"' "$([ "$i" = 0 ] || echo ,)" "$i"; done; }

# case STATUS STDOUT STDERR ARGS...
case_() {
  local status=$1 out=$2 err=$3
  shift 3
  local got=0
  wine "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null || got=$?
  [ "$got" = "$status" ] || fail "kelvane $* exited $got, expected $status"
  printf '%s' "$out" >"$work/want-out"
  printf '%s' "$err" >"$work/want-err"
  cmp -s "$work/out" "$work/want-out" || fail "kelvane $* stdout: $(diff "$work/want-out" "$work/out" | head -5)"
  cmp -s "$work/err" "$work/want-err" || fail "kelvane $* stderr: $(cat "$work/err")"
}
remnext="kelvane: RemNext failed: 0x8007000E E_OUTOFMEMORY
"
error='"error":{"operation":"RemNext","hresult":"0x8007000E","name":"E_OUTOFMEMORY","trace":null}'

# 10000 names come in batches of 4096, and a failing call hands out none of
# its batch: name 8192 fails the third call, 5000 the second, 0 the first.
case_ 0 "$(names 0 150)
" "" types /fake/CONFIG/150-999
case_ 1 "$(names 0 8192)
" "$remnext" types /fake/CONFIG/10000-8192
case_ 1 "$(names 0 4096)
" "$remnext" types /fake/CONFIG/10000-5000
case_ 1 "" "$remnext" types /fake/CONFIG/150-0
case_ 0 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/150-999\",\"count\":150,\"names\":[$(quoted 150)]}
" "" types /fake/CONFIG/150-999 --json
case_ 1 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/10000-8192\",$error}
" "$remnext" types /fake/CONFIG/10000-8192 --json
case_ 1 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/150-0\",$error}
" "$remnext" types /fake/CONFIG/150-0 --json --sort natural

[ "$failures" = 0 ] || { echo "$failures failing-enumerator case(s) failed"; exit 1; }
echo "cli: a RemNext failure halfway fails the run, plain and --json"
