#!/usr/bin/env bash
# Registers in-process COM servers in a build tree's Wine prefix, or with -u
# unregisters them:
#   bash scripts/register.sh [-u] [-s SURROGATE_EXE] BUILD_DIR DLL...
# -s also writes (or with -u removes) Kelvane's opt-in hosting out of process:
# the class's AppID and AppID\{...}\DllSurrogate naming SURROGATE_EXE, so
# that CLSCTX_LOCAL_SERVER creations run Kelvane inside that surrogate.
set -euo pipefail
options=/s
unregister=
surrogate=
while [ $# -gt 0 ]; do
  case $1 in
    -u) options="/u /s"; unregister=1; shift ;;
    -s) surrogate=${2:?-s needs the surrogate program}; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: $0 [-u] [-s SURROGATE_EXE] BUILD_DIR DLL..." >&2
  exit 2
fi
build=$1
shift

# The build tree's prefix, through the one Wine set-up of the project.
# shellcheck source=wine-prefix.sh
source "$(dirname "$0")/wine-prefix.sh"
# shellcheck source=idl-uuid.sh
source "$(dirname "$0")/idl-uuid.sh"
wine_prefix_up "$build/wineprefix"

kelvane_clsid=$(idl_uuid Kelvane)
# The AppID key is one for both registry views, the class key is not: the
# class's AppID value goes into both, so that 64-bit clients find the hosting
# too (the 64-bit view's class key holds nothing else and goes with it).
surrogate_keys() {
  local view
  if [ -n "$unregister" ]; then
    wine reg delete "HKCR\\AppID\\$kelvane_clsid" /f </dev/null >/dev/null 2>&1 || true
    wine reg delete "HKCR\\CLSID\\$kelvane_clsid" /v AppID /f /reg:32 </dev/null >/dev/null 2>&1 || true
    wine reg delete "HKCR\\CLSID\\$kelvane_clsid" /f /reg:64 </dev/null >/dev/null 2>&1 || true
    echo "register: removed the surrogate hosting of $kelvane_clsid"
    return
  fi
  [ -f "$surrogate" ] || { echo "register: no such file: $surrogate" >&2; exit 1; }
  local path
  path=$(winepath -w "$surrogate")
  for view in 32 64; do
    wine reg add "HKCR\\CLSID\\$kelvane_clsid" /v AppID /d "$kelvane_clsid" /f /reg:$view </dev/null >/dev/null ||
      { echo "register: cannot write the surrogate hosting" >&2; exit 1; }
  done
  if ! wine reg add "HKCR\\AppID\\$kelvane_clsid" /v DllSurrogate /d "$path" /f </dev/null >/dev/null; then
    echo "register: cannot write the surrogate hosting" >&2
    exit 1
  fi
  echo "register: $kelvane_clsid hosted out of process by $path"
}

# Unregistration removes the hosting first; registration writes it last,
# once the class key exists.
if [ -n "$surrogate" ] && [ -n "$unregister" ]; then surrogate_keys; fi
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
if [ -n "$surrogate" ] && [ -z "$unregister" ]; then surrogate_keys; fi
