# shellcheck shell=bash
# Sourced by the 64-bit tests: a prefix of the test's own, made new for each
# run from the build's template (64-bit Wine, so it holds both sides), and
# what a machine needs for 64-bit clients of the 32-bit component.
#
# x64_prefix_up WORK: the prefix WORK/wineprefix, new, with its wineserver;
#   every process of the prefix, the surrogates too, ends with the caller.
# x64_register: kelvane.dll, tavsim.dll and both proxy/stub DLLs registered
#   (the 64-bit one in the 64-bit view), and the class hosted by the
#   surrogate, all by the project's registration script.
# x64_surrogate_ended: waits for the surrogate to end by itself.
# x64_end_surrogates: ends the surrogate processes of this prefix that are
#   left, by their process ids.
# wine_bounded ARGS...: wine ARGS, given up after a minute.

# shellcheck source=../../scripts/wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh"

# shellcheck source=../../scripts/idl-uuid.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/idl-uuid.sh"
# For the scripts that source this one.
# shellcheck disable=SC2034
kelvane_clsid=$(idl_uuid Kelvane)

wine_bounded() { timeout 60 wine "$@" </dev/null; }

x64_prefix_up() {
  local prefix=$1/wineprefix
  WINEPREFIX=$prefix timeout 30 wineserver -k 2>/dev/null || true
  rm -rf "$1"
  mkdir -p "$1"
  wine_prefix_up "$prefix"
  on_exit x64_end_surrogates
}

x64_register() {
  x64_registered -s kelvane.dll tavsim.dll kelvaneps.dll x64/kelvaneps.dll
}

# x64_registered [-u] [-s] DLL...: the project's registration script on the
# DLLs of the build's bin/ (kelvane.dll in server/), in this prefix; -s adds
# (or with -u first removes) the class's hosting by the surrogate.
x64_registered() {
  local options=() dll
  [ "$1" = -u ] && { options+=(-u); shift; }
  [ "$1" = -s ] && { options+=(-s "$KELVANE_BUILD/bin/kelvane-surrogate.exe"); shift; }
  local dlls=()
  for dll in "$@"; do
    case $dll in
      kelvane.dll) dlls+=("$KELVANE_BUILD/server/kelvane.dll") ;;
      *) dlls+=("$KELVANE_BUILD/bin/$dll") ;;
    esac
  done
  timeout 120 bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/register.sh" "${options[@]}" \
    "$(dirname "$WINEPREFIX")" "${dlls[@]}" >/dev/null
}

# The surrogate processes of this prefix, by process id.
x64_surrogates() { wine_prefix_pids "$WINEPREFIX" 'dllhost\.exe|kelvane-surrogate\.exe'; }

x64_end_surrogates() {
  local pid
  for pid in $(x64_surrogates); do kill "$pid" 2>/dev/null || true; done
}

# x64_surrogate_ended: true once the surrogate has ended by itself, as it
# does when its last client has gone; false if it still runs after 20 s.
x64_surrogate_ended() { wine_prefix_surrogate_ended "$WINEPREFIX"; }
