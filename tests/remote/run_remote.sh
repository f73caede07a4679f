#!/usr/bin/env bash
# The tests across apartments and processes, in a Wine prefix of their own.
# First the proxy/stub DLL's registration: kelvane.dll alone writes no
# Interface key, kelvaneps.dll writes ProxyStubClsid32 for every remotable
# interface and takes them all away again. Then, with the three DLLs
# registered as on a client's machine, the test program, bounded in time.
#   run_remote.sh PREFIX PROGRAM KELVANEPS_DLL KELVANE_DLL TAVSIM_DLL SURROGATE_EXE CLI_EXE BENCH_EXE
#                 BLOCKING_DLL
set -euo pipefail
prefix=$1 program=$2 proxy=$3 kelvane=$4 tavsim=$5 surrogate=$6 cli=$7 bench=$8 blocking=$9
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-prefix.sh"
source "$here/../../scripts/idl-uuid.sh"
source "$here/../support/checks.sh"
wine_prefix_up "$prefix"
unset TAVSIM_DATA TAVSIM_STORAGE

regsvr() { timeout 60 wine regsvr32 /s "$@"; }
proxy_clsid='{D07DB835-5F6A-4D93-855A-3FD88E01C01F}'
ids_of() {  # NAME...: their identifiers from the interface definition, one a line
  local name
  for name in "$@"; do idl_uuid "$name" || die "the interface definition has no $name"; done
}
# The library's four interfaces, then the controller-access interfaces and
# the client's callback.
interfaces=$(ids_of IEnumTypeNames IKelvane ITavHelperBase ITavSubscribe ITavControllerObject \
                    ITavCommandService ITavUrlBinder ITavDomainObject ITavErrorSource ITavCallback)
# The two that stay in process.
local_only=$(ids_of ITavBase ITavEnumInternal)
proxy_of() {  # the ProxyStubClsid32 of an IID, or nothing
  timeout 30 wine reg query "HKCR\\Interface\\$1\\ProxyStubClsid32" 2>/dev/null |
    tr -d '\r' | sed -nE 's/^ *\(Default\) +REG_SZ +//p'
}

# Nothing of an earlier run: the prefix is kept between runs.
regsvr /u "$(winepath -w "$proxy")" || true
regsvr "$(winepath -w "$kelvane")" "$(winepath -w "$tavsim")"
for iid in $interfaces; do
  [ -z "$(proxy_of "$iid")" ] && pass || die "kelvane.dll or tavsim.dll wrote Interface\\$iid"
done
regsvr "$(winepath -w "$proxy")"
for iid in $interfaces; do
  [ "$(proxy_of "$iid")" = "$proxy_clsid" ] && pass || die "no ProxyStubClsid32 for $iid"
done
for iid in $local_only; do
  [ -z "$(proxy_of "$iid")" ] && pass || die "a local interface has a proxy: $iid"
done
passed "registered: ProxyStubClsid32 $proxy_clsid for all ten remotable interfaces"

regsvr /u "$(winepath -w "$proxy")"
for iid in $interfaces; do
  if timeout 30 wine reg query "HKCR\\Interface\\$iid" >/dev/null 2>&1; then
    die "Interface\\$iid left after unregistration"
  fi
done
if timeout 30 wine reg query "HKCR\\CLSID\\$proxy_clsid" >/dev/null 2>&1; then
  die "the proxy's class key left after unregistration"
fi
passed "unregistered: every Interface key and the proxy's class key removed"

regsvr "$(winepath -w "$proxy")"

# The opt-in hosting out of process, through the project's own script.
clsid=$(idl_uuid Kelvane)
value_of() {  # KEY VALUE: the value's data, or nothing
  timeout 30 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -nE "s/^ *$2 +REG_SZ +//p"
}
register() { timeout 60 bash "$here/../../scripts/register.sh" "$@" "$(dirname "$prefix")" "$kelvane" >/dev/null; }
[ -z "$(value_of "HKCR\\CLSID\\$clsid" AppID)" ] && pass || die "the default registration has an AppID"
register -s "$surrogate"
[ "$(value_of "HKCR\\CLSID\\$clsid" AppID)" = "$clsid" ] && pass || die "no AppID under the class key"
[ "$(value_of "HKCR\\AppID\\$clsid" DllSurrogate)" = "$(winepath -w "$surrogate")" ] && pass ||
  die "no DllSurrogate naming the surrogate"
passed "registered: AppID and DllSurrogate for hosting out of process"

# The surrogates of this prefix (the program's path names the build).
surrogates() { wine_prefix_pids "$WINEPREFIX" "kelvane-surrogate.exe /PROCESSID"; }
# Each step starts a surrogate of its own: the next step must not meet the
# last one's.
wait_no_surrogate() {
  local tries=100
  while [ $tries -gt 0 ]; do
    [ -z "$(surrogates)" ] && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  die "a surrogate outlived its clients: $(surrogates | xargs)"
}

KELVANE_CLI=$(winepath -w "$cli") gtest_check timeout 120 wine "$program" --gtest_filter=-*Killed*
wait_no_surrogate

# The bench's three paths, in its quick mode: every path must do its work
# correctly; no time is asserted.
timeout 60 wine "$bench" --quick >/dev/null && pass || die "kelvane-bench-remote --quick failed"
passed "kelvane-bench-remote --quick: every path did its work"
wait_no_surrogate

# The command-line client out of process, its output cut short by head: it
# must not hang on a surrogate that holds the pipe.
# head leaves early, so the client's own status says nothing here: the time does.
set +o pipefail
started=$SECONDS
names=$(timeout 30 wine "$cli" types /demo/CONFIG/Axes --out-of-process 2>&1 | head -n 2 | tr -d '\r' |
        tr '\n' ' ')
set -o pipefail
[ $((SECONDS - started)) -lt 20 ] && pass || die "kelvane.exe --out-of-process | head hangs"
[ "$names" = "Axis1 Axis2 " ] && pass || die "kelvane.exe --out-of-process printed '$names'"
passed "kelvane.exe --out-of-process | head: done"

# Kelvane installed in a folder whose path is longer than MAX_PATH: the
# surrogate reads the whole registered path, loads the DLL from it, and still
# ends after its last client (asking whether its loaded servers are idle
# reads each one's path whole).
deep=$(dirname "$prefix")/install
for i in 1 2 3 4 5 6 7; do deep="$deep/kelvane-install-folder-with-a-long-name-number-$i"; done
mkdir -p "$deep"
cp "$kelvane" "$deep/kelvane.dll"
deep_dll="Z:${deep//\//\\}\\kelvane.dll"  # winepath cuts a path this long short
[ ${#deep_dll} -gt 300 ] || die "the deep path is only ${#deep_dll} characters"
inproc="HKCR\\CLSID\\$clsid\\InprocServer32"
timeout 30 wine reg add "$inproc" /ve /d "$deep_dll" /f >/dev/null 2>&1 || die "could not register the deep path"
count=$(timeout 30 wine "$cli" count /demo/CONFIG/Axes --out-of-process 2>&1 | tr -d '\r')
[ "$count" = 35 ] && pass || die "served from a path of ${#deep_dll} characters: '$count'"
wait_no_surrogate
# A client that lives on after its last release: the surrogate must see the
# DLL idle, not only its client gone.
gtest_check timeout 60 wine "$program" --gtest_filter=SurrogateTest.SyncAndAsyncRequestsWorkFromAnotherProcess
regsvr "$(winepath -w "$kelvane")"
wait_no_surrogate
passed "kelvane.dll in a path of ${#deep_dll} characters: served out of process, then the surrogate ended"

register -u -s "$surrogate"
register
[ -z "$(value_of "HKCR\\CLSID\\$clsid" AppID)" ] && pass || die "the AppID is left after -u -s"
if timeout 30 wine reg query "HKCR\\AppID\\$clsid" >/dev/null 2>&1; then die "AppID key left"; fi
passed "unregistered: the hosting out of process removed"

# Nothing the tests started may outlive them.
wait_no_surrogate

# Last, on its own: a surrogate killed during a call, after which Wine's
# services keep its stale class registration until the prefix stops.
register -s "$surrogate"
gtest_check timeout 60 wine "$program" --gtest_filter=*Killed*
register -u -s "$surrogate"
wineserver -k || true

# The command-line client waiting for an answer while its surrogate is
# killed, on its own for the same reason.
register -s "$surrogate"
KELVANE_CLI=$(winepath -w "$cli") gtest_check timeout 60 wine "$program" --gtest_also_run_disabled_tests \
  --gtest_filter=CliWait.DISABLED_*
register -u -s "$surrogate"
wineserver -k || true

# kelvane.exe creating Kelvane while its surrogate is killed in the middle:
# a stand-in for kelvane.dll stops the surrogate as it loads the DLL (before
# its class object is registered) or inside DllGetClassObject (inside the
# client's CreateInstance call), the surrogate is killed there, and the
# client says that the surrogate ended, not only "E_NOINTERFACE".
blocked_at() {  # WHERE FAILURE HINT: the client's stderr with the surrogate killed at WHERE
  local where=$1 want="kelvane: CoCreateInstance failed: $2
kelvane: hint: $3" marker=$here_work/blocked tries=100 err status=0
  rm -f "$marker"
  register -s "$surrogate"
  timeout 30 wine reg add "$inproc" /ve /d "$(winepath -w "$blocking")" /f >/dev/null 2>&1 ||
    die "could not register the stand-in"
  KELVANE_TEST_BLOCK=$where KELVANE_TEST_BLOCKED=$(winepath -w "$marker") \
    timeout 60 wine "$cli" count /demo/CONFIG/Axes --out-of-process >/dev/null 2>"$here_work/err" &
  local client=$!
  while [ ! -f "$marker" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
  [ -f "$marker" ] || die "the surrogate never stopped at $where"
  local ids
  ids=$(surrogates)
  [ -n "$ids" ] || die "no surrogate to kill at $where"
  # shellcheck disable=SC2086  # one id a word
  kill -9 $ids
  wait "$client" || status=$?
  err=$(tr -d '\r' <"$here_work/err")
  regsvr "$(winepath -w "$kelvane")"
  register -u -s "$surrogate"
  wineserver -k || true
  check "killed at $where: the client exited $status" [ $status = 1 ]
  check "killed at $where" equals "$err" "$want"
}
here_work=$(dirname "$prefix")
blocked_at load "0x80004002 E_NOINTERFACE" \
  "the surrogate ended before it could create Kelvane (it was ended, or kelvane.dll failed to load in it); run the command again"
blocked_at class "0x800706BE HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)" \
  "the surrogate ended while it created Kelvane; run the command again (under Wine, once a surrogate was killed its class stays registered and every creation fails so until the prefix's services restart: wineserver -k)"
passed "kelvane.exe with its surrogate killed during the creation: the surrogate's end said, at either point"
verdict
