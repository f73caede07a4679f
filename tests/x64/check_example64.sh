#!/usr/bin/env bash
# The examples as a 64-bit project of a user's builds them: against the
# installed SDK with find_package(Kelvane) under the 64-bit toolchain, which
# gives it the 64-bit GUID library. Run in a 64-bit prefix with the SDK's
# DLLs registered, they reach Kelvane through the surrogate and print what
# the 32-bit examples print. Then a 64-bit client in a single-threaded
# apartment: its own callback called on its own thread, and a failure with
# its trace.
#   check_example64.sh BUILD SOURCE WORK EXPECTED OBJDUMP64
set -euo pipefail
export KELVANE_BUILD=$1
src=$2 work=$3 expected=$4 objdump64=$5
source "$(dirname "$0")/prefix64.sh"
source "$(dirname "$0")/../support/checks.sh"
x64_prefix_up "$work"
unset TAVSIM_DATA TAVSIM_STORAGE

sdk=$work/sdk
cmake --install "$KELVANE_BUILD" --prefix "$sdk" >/dev/null
cmake -S "$src/examples" -B "$work/example-build" -DCMAKE_PREFIX_PATH="$sdk" \
      -DCMAKE_TOOLCHAIN_FILE="$src/cmake/x86_64-w64-mingw32.cmake" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; die "a 64-bit project cannot use the SDK"; }
cmake --build "$work/example-build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; die "the 64-bit examples do not build"; }
for program in count_types async_types; do
  "$objdump64" -f "$work/example-build/$program.exe" | grep -q 'file format pei-x86-64' && pass ||
    fail "$program.exe is not a 64-bit program"
done

# What a 64-bit client's machine has registered, all from the SDK, as the
# guide says: both proxies, and the class hosted by the surrogate.
timeout 120 bash "$src/scripts/register.sh" -s "$sdk/bin/kelvane-surrogate.exe" "$work" \
  "$sdk/bin/kelvane.dll" "$sdk/bin/tavsim.dll" "$sdk/bin/kelvaneps.dll" "$sdk/bin/x64/kelvaneps.dll" \
  >/dev/null && pass || fail "registering the SDK's DLLs"

# check NAME STATUS STDOUT-FILE PROGRAM ARGS...
check() {
  local name=$1 want=$2 out=$3 program=$4 status=0
  shift 4
  timeout 60 wine "$work/example-build/$program.exe" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  x64_surrogate_ended && pass || fail "$name: the surrogate outlived its client"
  sed -i 's/\r$//' "$work/out" "$work/err"
  [ "$status" = "$want" ] && pass || fail "$name: exit $status, expected $want: $(cat "$work/err")"
  diff "$out" "$work/out" >"$work/diff" && pass || fail "$name: $(cat "$work/diff")"
}
echo "/demo/CONFIG/Axes holds 35 configuration types." >"$work/count.txt"
check "count, 64-bit" 0 "$work/count.txt" count_types /demo/CONFIG/Axes
check "async names, 64-bit" 0 "$expected/async_signals.txt" async_types /demo/CONFIG/Signals
: >"$work/nothing"
check "an unknown domain, 64-bit" 1 "$work/nothing" count_types /demo/CONFIG/Nowhere
grep -qxF "error trace: Couldn't create controller connection:KelvaneImpl[104]; " "$work/err" && pass ||
  fail "the 64-bit example's trace: $(cat "$work/err")"

status=0
timeout 90 wine "$KELVANE_BUILD/x64/kelvane_remote64.exe" >"$work/remote" 2>&1 </dev/null || status=$?
x64_surrogate_ended && pass || fail "the surrogate outlived the STA client"
tr -d '\r' <"$work/remote"
[ "$status" = 0 ] && pass || fail "the 64-bit STA client exited $status"

echo "64-bit examples: built with find_package(Kelvane), answered through the surrogate"
verdict
