#!/usr/bin/env bash
# shellcheck disable=SC2317  # its checks run functions of its own through check
# Kelvane without registration, from the SDK alone, in a fresh prefix where
# nothing of it is registered (the proxies' marshaling may write keys of its
# own into a prefix, so each run makes a new one):
#   check_regfree.sh SOURCE_DIR BUILD WORK
# - the SDK README's commands: bin/'s files and the two manifests in one
#   folder, where kelvane.exe counts the demo domain, and answers an
#   asynchronous request too;
# - the SDK's registration-free example, built against the SDK, with its
#   manifest beside it and embedded: in process and from another apartment;
# - without its application manifest the same client finds nothing;
# - afterwards nothing of Kelvane's is registered.
set -euo pipefail
src=$1 build=$2 work=$3
source "$src/scripts/wine-prefix.sh"
source "$src/scripts/idl-uuid.sh"
source "$src/tests/support/checks.sh"
rm -rf "$work"
mkdir -p "$work"


cmake --install "$build" --prefix "$work/installed" >/dev/null
outside=$(mktemp -d /tmp/kelvane-regfree.XXXXXX)
on_exit rm -rf "$outside"
cp -a "$work/installed" "$outside/sdk"
sdk=$outside/sdk

# The assembly names the identifiers of the IDL.
for name in Kelvane KELVANELib TavControllerObject TavUrlBinder IKelvane IEnumTypeNames ITavCallback; do
  check "the assembly's manifest names $name" grep -qi "\"$(idl_uuid "$name")\"" "$sdk/regfree/Kelvane.Kelvane.manifest"
done

# The README's commands, with HOME here, in a new prefix.
home=$work/home
wine_prefix_up "$home/kelvane-empty-prefix"
unset TAVSIM_DATA TAVSIM_STORAGE
commands=$(fenced_block "$sdk/README.md" sh 5)
check "the README's block is the one without registration" grep -q 'regfree' <<<"$commands"
readme_counts() {
  local out
  out=$(cd "$outside" && HOME=$home SDK=$sdk timeout 120 bash -euo pipefail -c "$commands" </dev/null 2>&1 |
        tr -d '\r') || { echo "$out"; return 1; }
  equals "$(tail -n 1 <<<"$out")" 35
}
check "kelvane.exe with nothing registered, as the README says" readme_counts
folder=$outside/regfree-bin
async_names() {
  local out
  out=$(timeout 60 wine "$folder/kelvane.exe" types /demo/CONFIG/Signals --filter digits --async </dev/null 2>&1 |
        tr -d '\r')
  equals "$(xargs <<<"$out")" "1 2 10 20 100"
}
check "kelvane.exe --async with nothing registered" async_names

# The example, built against the SDK as a project of a user's.
built() {
  cmake -S "$sdk/examples" -B "$outside/example-build" -DCMAKE_PREFIX_PATH="$sdk" \
        -DCMAKE_TOOLCHAIN_FILE="$sdk/cmake/i686-w64-mingw32.cmake" >"$work/example.log" 2>&1 &&
    cmake --build "$outside/example-build" >>"$work/example.log" 2>&1 || { tail -20 "$work/example.log"; return 1; }
}
check "the SDK's examples build" built
cp "$outside/example-build/regfree_client.exe" "$outside/example-build/regfree_client.exe.manifest" \
   "$outside/example-build/regfree_embedded.exe" "$folder/" 2>/dev/null || true
expected="/demo/CONFIG/Axes holds 35 configuration types, in process.
/demo/CONFIG/Axes holds 35 configuration types, from another apartment."
runs() {  # runs PROGRAM: prints the two counts
  local out
  out=$(timeout 60 wine "$folder/$1" /demo/CONFIG/Axes </dev/null 2>&1 | tr -d '\r') || { echo "$out"; return 1; }
  equals "$out" "$expected"
}
check "the example with its manifest beside it" runs regfree_client.exe
check "the example with its manifest embedded" runs regfree_embedded.exe
rm -f "$folder/regfree_client.exe.manifest"
status=0
timeout 60 wine "$folder/regfree_client.exe" /demo/CONFIG/Axes >"$work/bare" 2>&1 </dev/null || status=$?
check "without its manifest the example finds nothing" \
  grep -q 'CLSIDFromProgID("Kelvane.Kelvane") failed: 0x800401F3' "$work/bare"
check "without its manifest the example fails" equals "$status" 1

registered() {
  local key left=""
  for key in "CLSID\\$(idl_uuid Kelvane)" "CLSID\\$(idl_uuid TavControllerObject)" Kelvane.Kelvane \
             "CLSID\\{D07DB835-5F6A-4D93-855A-3FD88E01C01F}"; do
    wine reg query "HKCR\\$key" >/dev/null 2>&1 && left+=" $key"
  done
  [ -z "$left" ] || { echo "registered:$left"; return 1; }
}
check "nothing of Kelvane's is registered afterwards" registered
wine_prefix_down "$WINEPREFIX"

[ "$checks_failed" = 0 ] && rm -rf "$work"
verdict
