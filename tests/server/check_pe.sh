#!/usr/bin/env bash
# kelvane.dll exports exactly its four functions, by name, with ordinals 1 to
# 4, and imports only system DLLs.
set -euo pipefail
objdump=$1 dll=$2
exec bash "$(dirname "$0")/../support/check-exports.sh" "$objdump" "$dll" \
  "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer" \
  "kernel32 advapi32 user32 ole32 oleaut32 msvcrt ucrtbase api-ms-win-crt-[a-z0-9-]+"
