#!/usr/bin/env bash
# Registers in-process COM servers in a build tree's Wine prefix, or with -u
# unregisters them:
#   bash scripts/register.sh [-u] BUILD_DIR DLL...
set -euo pipefail
options=/s
if [ "${1:-}" = -u ]; then
  options="/u /s"
  shift
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [-u] BUILD_DIR DLL..." >&2
  exit 2
fi
build=$1
shift

export WINEPREFIX WINEDEBUG=-all
WINEPREFIX=$(cd "$build" && pwd)/wineprefix
# Wine's background services start now, detached from our output, so that
# they do not hold a caller's pipe open.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
for dll in "$@"; do
  [ -f "$dll" ] || { echo "register: no such file: $dll" >&2; exit 1; }
  path=$(winepath -w "$dll")
  # shellcheck disable=SC2086  # the options are two words for /u
  if ! wine regsvr32 $options "$path" </dev/null; then
    echo "register: regsvr32 $options failed for $dll" >&2
    exit 1
  fi
  echo "register: regsvr32 $options $path"
done
