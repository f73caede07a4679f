#!/usr/bin/env bash
# kelvane.dll exports exactly its four functions, by name, with ordinals 1 to
# 4, and imports only system DLLs.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
objdump=$1 dll=$2
bash "$(dirname "$0")/../support/check-exports.sh" "$objdump" "$dll" \
  "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer" \
  "kernel32 advapi32 user32 ole32 oleaut32 msvcrt ucrtbase api-ms-win-crt-[a-z0-9-]+" && pass ||
  fail "kelvane.dll's export or import table"
verdict
