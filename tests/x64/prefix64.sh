# shellcheck shell=bash
# Sourced by the 64-bit tests: a prefix of the test's own, made new for each
# run from the build's template (64-bit Wine, so it holds both sides), and
# what a machine needs for 64-bit clients of the 32-bit component.
#
# x64_prefix_up WORK: the prefix WORK/wineprefix, new, with its wineserver;
#   every process of the prefix, the surrogates too, ends with the caller.
# x64_register: kelvane.dll, tavsim.dll and both proxy/stub DLLs registered,
#   and the class hosted by the surrogate.
# x64_end_surrogates: ends the surrogate processes of this prefix, by their
#   process ids (each 64-bit creation starts one, which never exits by itself).
# wine_bounded ARGS...: wine ARGS, given up after a minute.

# shellcheck source=../../scripts/wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh"

kelvane_clsid='{E59A57F2-646D-4ED8-9505-24DE78245613}'

wine_bounded() { timeout 60 wine "$@" </dev/null; }

x64_prefix_up() {
  local prefix=$1/wineprefix
  WINEPREFIX=$prefix timeout 30 wineserver -k 2>/dev/null || true
  rm -rf "$1"
  mkdir -p "$1"
  wine_prefix_up "$prefix"
  trap 'x64_end_surrogates; timeout 30 wineserver -k 2>/dev/null || true' EXIT
}

x64_regsvr() {  # x64_regsvr [/u] DLL: regsvr32 quietly, which picks the DLL's own bitness
  local options=(/s)
  [ "$1" = /u ] && { options=(/u /s); shift; }
  wine_bounded regsvr32 "${options[@]}" "$(winepath -w "$1")"
}

x64_register() {
  local dll
  for dll in "$KELVANE_BUILD/server/kelvane.dll" "$KELVANE_BUILD/bin/tavsim.dll" \
             "$KELVANE_BUILD/bin/kelvaneps.dll" "$KELVANE_BUILD/bin/x64/kelvaneps.dll"; do
    x64_regsvr "$dll" || { echo "FAIL: regsvr32 $dll"; return 1; }
  done
  x64_surrogate add
}

# x64_surrogate add|delete: the class hosted by the surrogate. The AppID key
# is one for both registry views, the class key is not: its AppID value goes
# into both, or a 64-bit client's creation waits for ever.
x64_surrogate() {
  if [ "$1" = add ]; then
    wine_bounded reg add "HKLM\\Software\\Classes\\AppID\\$kelvane_clsid" /v DllSurrogate /t REG_SZ /d "" /f >/dev/null
    for view in 32 64; do
      wine_bounded reg add "HKLM\\Software\\Classes\\CLSID\\$kelvane_clsid" /v AppID /t REG_SZ \
                   /d "$kelvane_clsid" /f /reg:$view >/dev/null
    done
  else
    wine_bounded reg delete "HKLM\\Software\\Classes\\AppID\\$kelvane_clsid" /f >/dev/null
    for view in 32 64; do
      wine_bounded reg delete "HKLM\\Software\\Classes\\CLSID\\$kelvane_clsid" /v AppID /f /reg:$view >/dev/null
    done
    # The 64-bit view held nothing else of the class: its key goes too.
    wine_bounded reg delete "HKLM\\Software\\Classes\\CLSID\\$kelvane_clsid" /f /reg:64 >/dev/null
  fi
}

x64_end_surrogates() {
  local pid
  for pid in $(pgrep -f 'dllhost\.exe' || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill "$pid" 2>/dev/null
  done
  return 0
}
