#!/usr/bin/env bash
# Kelvane.Automation through Wine's own script host: domain.vbs and
# domain.js, each in a Wine prefix of this test's own, against the demo data
# and the test's controller "lab".
#   run_scripts.sh MODE WORK BUILD
# MODE says where the object lives:
#   inproc     32-bit cscript, kelvaneauto.dll in its apartment;
#   apartment  32-bit cscript, the object in the multithreaded apartment
#              (its class registered "Free"), reached through the type-library
#              marshaler with no proxy DLL registered;
#   x64        64-bit cscript with the 64-bit kelvaneauto.dll, which reaches
#              the 32-bit Kelvane in its surrogate.
# Each script prints "N passed, M failed" last and exits with its verdict;
# a script whose closing line is missing counts as failed (cscript ends
# silently, with exit code 0, on an error the script does not handle). The
# closing line sums the scripts' checks and this script's own.
set -euo pipefail
mode=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/automation-test.sh"
automation_prefix "$work" "$3" "$here/../../simulator/data/demo" "$here/data/lab"

automation_clsid=$(automation_id KelvaneDomain)

case $mode in
  inproc | apartment)
    x64_registered kelvane.dll tavsim.dll kelvaneauto.dll
    cscript=(wine cscript)
    architecture=x86
    ;;
  x64)
    x64_register
    x64_registered x64/kelvaneauto.dll
    cscript=(/usr/lib/wine/wine64 'C:\windows\system32\cscript.exe')
    architecture=AMD64
    ;;
  *) echo "usage: $0 inproc|apartment|x64 WORK BUILD" >&2; exit 2 ;;
esac
if [ "$mode" = apartment ]; then
  wine_bounded reg add "HKCR\\CLSID\\$automation_clsid\\InprocServer32" /v ThreadingModel /d Free /f \
    >/dev/null
  check "no proxy DLL is registered" \
    bash -c '! timeout 60 wine reg query "HKCR\\CLSID\\{D07DB835-5F6A-4D93-855A-3FD88E01C01F}" >/dev/null 2>&1'
fi
automation_user_settings
# Only in process, with Kelvane in process too, do answers wait for Wait.
[ "$mode" = inproc ] && export AUTOMATION_PUMP_ONLY=1

# run_script FILE: the script under the chosen cscript, bounded in time, in
# the work folder, judged on its own closing line and its exit status.
run_script() {
  cp "$here/$1" "$work/$1"
  pushd "$work" >/dev/null
  summary_check timeout 120 "${cscript[@]}" //nologo "$1" </dev/null
  popd >/dev/null
}

echo 'WScript.Echo(new ActiveXObject("WScript.Shell").Environment("PROCESS")("PROCESSOR_ARCHITECTURE"));' \
  >"$work/architecture.js"
check "the script host is $architecture" \
  test "$(cd "$work" && timeout 60 "${cscript[@]}" //nologo architecture.js </dev/null | tr -d '\r')" = "$architecture"

run_script domain.vbs
run_script domain.js

# The SDK's examples, as their comments say to run them.
example() {  # SCRIPT ASYNCHRONOUS-LINE
  local out shown=$'/demo/CONFIG/Signals holds 30 types; 5 of them shown:\n  1\n  2\n  10\n  20\n  100'
  out=$(cd "$work" && timeout 60 "${cscript[@]}" //nologo "$(winepath -w "$here/../../examples/scripts/$1")" \
          /demo/CONFIG/Signals natural digits </dev/null | tr -d '\r') || true
  check "the example $1 prints: $out" test "$out" = "$shown"$'\n'"$2"
}
if [ "$mode" = inproc ]; then
  example types.vbs "asynchronously: 30"
  example types.js "asynchronously: 1 2 10 20 100"
fi
if [ "$mode" = x64 ]; then check "the surrogate ends after its clients" x64_surrogate_ended; fi
verdict
