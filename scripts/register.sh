#!/usr/bin/env bash
# Registers in-process COM servers in a Wine prefix, or with -u unregisters
# them:
#   bash scripts/register.sh [-u] [-s SURROGATE_EXE] BUILD_DIR DLL...
# The prefix is WINEPREFIX when it is set, else BUILD_DIR/wineprefix; the
# script says which one it writes. -s also writes (or with -u removes)
# Kelvane's opt-in hosting out of process by the surrogate's own
# registration, SURROGATE_EXE /RegServer (or /UnregServer): the class's AppID
# and AppID\{...}\DllSurrogate naming SURROGATE_EXE, so that
# CLSCTX_LOCAL_SERVER creations run Kelvane inside that surrogate.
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

# The prefix the user named, else the build tree's, through the one Wine
# set-up of the project.
# shellcheck source=wine-prefix.sh
source "$(dirname "$0")/wine-prefix.sh"
prefix=${WINEPREFIX:-$build/wineprefix}
wine_prefix_up "$prefix"
echo "register: in the Wine prefix $WINEPREFIX"

# The surrogate writes (or removes) its hosting itself: the class's AppID
# value in both registry views, and the AppID key that both share.
surrogate_keys() {
  [ -f "$surrogate" ] || { echo "register: no such file: $surrogate" >&2; exit 1; }
  local path switch=/RegServer
  path=$(winepath -w "$surrogate")
  [ -n "$unregister" ] && switch=/UnregServer
  if ! wine "$path" $switch </dev/null; then
    echo "register: $path $switch failed" >&2
    exit 1
  fi
  echo "register: $path $switch"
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
