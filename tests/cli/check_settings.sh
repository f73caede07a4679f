#!/usr/bin/env bash
# kelvane settings and the simulator's folders in and out of process, end to
# end in a Wine prefix of this test's own (its HKEY_CURRENT_USER is written):
# showing, setting, refusing and clearing the user's settings; the settings
# used in process where no variable is set, a variable beating them; out of
# process, a client's variables ignored by the surrogate's simulator, and the
# one-line warning that says so (and no warning where there is nothing to say).
#   check_settings.sh BUILD WORK
set -euo pipefail
build=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-prefix.sh"
source "$here/../support/checks.sh"
source "$here/run-kelvane.sh"
rm -rf "$work"
mkdir -p "$work"
wine_prefix_up "$work/wineprefix"
unset TAVSIM_DATA TAVSIM_STORAGE
exe=$build/bin/kelvane.exe
for dll in "$build/server/kelvane.dll" "$build/bin/tavsim.dll" "$build/bin/kelvaneps.dll"; do
  wine regsvr32 /s "$(winepath -w "$dll")" </dev/null || die "regsvr32 $dll"
done
wine "$build/bin/kelvane-surrogate.exe" /RegServer </dev/null || die "the surrogate's /RegServer"

key='HKCU\Software\Kelvane\Simulator'
setting='HKEY_CURRENT_USER\Software\Kelvane\Simulator'
bin=$(winepath -w "$build/bin")
local_app=$(wine cmd /c 'echo %LOCALAPPDATA%' </dev/null | tr -d '\r')
mkdir -p "$work/data" "$work/user" "$work/client" "$work/first"
cp -r "$build/bin/tavsim-data/demo" "$work/data/"
data=$(winepath -w "$work/data") user=$(winepath -w "$work/user") client=$(winepath -w "$work/client")
first=$(winepath -w "$work/first")

# show DATA_IN DATA_OUT STORAGE_IN STORAGE_OUT: what kelvane settings prints.
show() {
  printf '%s\n' "data folder, in process: $1" "data folder, out of process: $2" \
    "storage folder, in process: $3" "storage folder, out of process: $4"
}
defaults=$(show "\"$bin\\tavsim-data\" (the default)" "\"$bin\\tavsim-data\" (the default)" \
  "\"$local_app\\tavsim\" (the default)" "\"$local_app\\tavsim\" (the default)")
users=$(show "\"$data\" ($setting\\DataFolder)" "\"$data\" ($setting\\DataFolder)" \
  "\"$user\" ($setting\\StorageFolder)" "\"$user\" ($setting\\StorageFolder)")
value_of() {  # NAME: the registry value's type and data, or nothing
  timeout 30 wine reg query "$key" /v "$1" 2>/dev/null </dev/null | tr -d '\r' | sed -nE "s/^ *$1 +//p"
}
surrogate_ended() {  # the next out-of-process step starts a surrogate of its own
  wine_prefix_surrogate_ended "$WINEPREFIX" || fail "a surrogate did not end"
}
saved_in() {  # FOLDER FILE: the save FILE of demo's Axes is in FOLDER, and nowhere else of these
  local folder
  [ -f "$1/demo/$2" ] && pass || fail "no $2 in $1"
  for folder in "$work/user" "$work/client" "$work/first"; do
    [ "$folder" = "$1" ] || [ ! -e "$folder/demo/$2" ] || fail "$2 also in $folder"
  done
}

# --- nothing set: the defaults, in and out of process
run 0 "$defaults
" "" settings
# --- set both; then the settings apply in process where no variable is set
run 0 "$users
" "" settings --data "$data" --storage "$user"
equals "$(value_of DataFolder)" "REG_SZ    $data" && pass || fail "DataFolder as written"
equals "$(value_of StorageFolder)" "REG_SZ    $user" && pass || fail "StorageFolder as written"
run 0 "" "" save /demo/CONFIG/Axes in-process
saved_in "$work/user" in-process
# --- a variable beats the user's setting in process, with no warning
TAVSIM_STORAGE=$client run 0 "$(show "\"$data\" ($setting\\DataFolder)" "\"$data\" ($setting\\DataFolder)" \
  "\"$client\" (TAVSIM_STORAGE)" "\"$user\" ($setting\\StorageFolder)")
" "" settings
TAVSIM_STORAGE=$client run 0 "" "" save /demo/CONFIG/Axes by-variable
saved_in "$work/client" by-variable

# --- out of process: the client's variable is ignored, and said to be
surrogate_ended
warning="kelvane: warning: TAVSIM_STORAGE is \"$client\", which the surrogate does not read: its simulator uses \"$user\" ($setting\\StorageFolder); to use it there too: kelvane settings --storage \"$client\"
"
TAVSIM_STORAGE=$client run 0 "" "$warning" save /demo/CONFIG/Axes out-of-process --out-of-process
saved_in "$work/user" out-of-process
# The same folder spelled otherwise is no reason to warn; nor is a variable in process.
upper=$(printf '%s' "$user" | tr '[:lower:]' '[:upper:]')
TAVSIM_STORAGE="$upper\\" TAVSIM_DATA="$data" run 0 "35
" "" count /demo/CONFIG/Axes --out-of-process
TAVSIM_STORAGE=$client run 0 "35
" "" count /demo/CONFIG/Axes
# Both variables, one against the user's setting, one against a default.
surrogate_ended
wine reg delete "$key" /v StorageFolder /f </dev/null >/dev/null 2>&1 && pass || fail "StorageFolder not removed"
TAVSIM_DATA=$client TAVSIM_STORAGE=$first run 0 "35
" "kelvane: warning: TAVSIM_DATA is \"$client\", which the surrogate does not read: its simulator uses \"$data\" ($setting\\DataFolder); to use it there too: kelvane settings --data \"$client\"
kelvane: warning: TAVSIM_STORAGE is \"$first\", which the surrogate does not read: its simulator uses \"$local_app\\tavsim\" (the default); to use it there too: kelvane settings --storage \"$first\"
" count /demo/CONFIG/Axes --out-of-process
wine reg add "$key" /v StorageFolder /d "$user" /f </dev/null >/dev/null 2>&1 && pass || fail "StorageFolder not set"

# --- refused settings are not kept, and the simulator's reason is shown
refused() {  # STDERR ARGS...: kelvane settings ARGS exits 1 with STDERR; the values stay
  local want=$1
  shift
  run 1 "" "kelvane: the simulator refuses the settings: $want
" settings "$@"
  equals "$(value_of DataFolder)" "REG_SZ    $data" && pass || fail "DataFolder changed by settings $*"
  equals "$(value_of StorageFolder)" "REG_SZ    $user" && pass || fail "StorageFolder changed by settings $*"
}
root_rule='is a root folder; the simulator needs a folder of its own below it'
refused "$setting\\StorageFolder \"C:\\\" $root_rule" --storage "C:\\"
refused "$setting\\DataFolder \"\\\\server\\share\" $root_rule" --data '\\server\share' --storage "$user"
refused "the storage folder \"$data\" is the data folder \"$data\" or lies inside it, and the data folder is never written" \
  --storage "$data\\"
refused "the data folder \"$data\\inner\" lies inside the storage folder \"$data\", and the data folder is never written" \
  --data "$data\\inner" --storage "$data"

# --- hostile values written by another hand: shown as refused, and refused by the simulator
wine reg add "$key" /v DataFolder /t REG_DWORD /d 7 /f </dev/null >/dev/null 2>&1 && pass || fail "a REG_DWORD"
not_text="$setting\\DataFolder, which the simulator refuses: it is not a text (REG_SZ or REG_EXPAND_SZ)"
run 0 "$(show "$not_text" "$not_text" "\"$user\" ($setting\\StorageFolder)" "\"$user\" ($setting\\StorageFolder)")
" "" settings
init_refused='kelvane: Init failed: 0x800700A1 HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)'
run 1 "" "*" count /demo/CONFIG/Axes
equals "$(head -1 "$work/err")" "$init_refused" && pass || fail "a REG_DWORD DataFolder in process"
# Out of process the variable does not mend it: the warning says what the surrogate meets.
surrogate_ended
TAVSIM_DATA=$data run 1 "" "*" count /demo/CONFIG/Axes --out-of-process
equals "$(head -2 "$work/err")" "kelvane: warning: TAVSIM_DATA is \"$data\", which the surrogate does not read: its simulator uses $not_text; to use it there too: kelvane settings --data \"$data\"
$init_refused" && pass || fail "a REG_DWORD DataFolder out of process"
# An expandable text is expanded, as the simulator does.
wine reg add "$key" /v DataFolder /t REG_EXPAND_SZ /d "%KELVANE_TEST_DATA%" /f </dev/null >/dev/null 2>&1 && pass ||
  fail "a REG_EXPAND_SZ"
KELVANE_TEST_DATA=$data run 0 "35
" "" count /demo/CONFIG/Axes
KELVANE_TEST_DATA=$data run 0 "$users
" "" settings
# A value too long for a path.
# (longer than a command line can be: written through a registry file)
{
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane\\Simulator]\r\n"DataFolder"="'
  printf 'a%.0s' $(seq 33000)
  printf '"\r\n'
} >"$work/long.reg"
wine reg import "$(winepath -w "$work/long.reg")" </dev/null >/dev/null 2>&1 && pass || fail "a long value"
too_long="$setting\\DataFolder, which the simulator refuses: it is longer than a path can be (32767 characters)"
run 0 "$(show "$too_long" "$too_long" "\"$user\" ($setting\\StorageFolder)" "\"$user\" ($setting\\StorageFolder)")
" "" settings
run 1 "" "*" count /demo/CONFIG/Axes
equals "$(head -1 "$work/err")" 'kelvane: Init failed: 0x800700CE HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)' && pass ||
  fail "a long DataFolder: $(cat "$work/err")"
# Setting a good value over a hostile one mends it; a relative one is kept as
# the full path it means here; the variables of the shell stay in process.
run 0 "$users
" "" settings --data "$data"
cd "$work"
TAVSIM_DATA=$client run 0 "$(show "\"$client\" (TAVSIM_DATA)" "\"$data\" ($setting\\DataFolder)" \
  "\"$user\" ($setting\\StorageFolder)" "\"$user\" ($setting\\StorageFolder)")
" "" settings --data data
cd - >/dev/null
equals "$(value_of DataFolder)" "REG_SZ    $data" && pass || fail "a relative DataFolder as written"
# The 64-bit client cannot load the simulator to ask it: it keeps the
# settings, and says that they were not checked.
x64=$build/bin/x64/kelvane.exe
if [ -f "$x64" ]; then
  exe=$x64 run 0 "$users
" "kelvane: note: tavsim.dll cannot be loaded in this program, so the settings are not checked now; the simulator checks them whenever a controller opens
" settings --storage "$user"
fi

# --- the command line
usage="kelvane: usage: kelvane settings [--data PATH] [--storage PATH] | --clear; see kelvane help settings
"
run 2 "" "kelvane: --data needs a PATH
$usage" settings --data
run 2 "" "kelvane: an empty PATH is no folder: --storage
$usage" settings --storage ""
run 2 "" "kelvane: --clear takes no --data or --storage
$usage" settings --clear --data "$data"
run 2 "" "kelvane: --data given twice
$usage" settings --data=a --data b
run 2 "" "kelvane: too many arguments: extra
$usage" settings extra
run 2 "" "kelvane: unknown option: --out-of-process
$usage" settings --out-of-process
wine "$exe" help settings >"$work/help" </dev/null && pass || fail "help settings exited $?"
head -1 "$work/help" | grep -qx 'Usage: kelvane settings \[--data PATH\] \[--storage PATH\] | --clear' && pass ||
  fail "help settings: $(head -1 "$work/help")"
run 0 @"$work/help" "" settings --help
wine "$exe" --help </dev/null | grep -q '^  settings \[--data PATH\]' && pass || fail "--help names no settings"

# --- clear: the defaults again, and nothing of the settings left in the registry
run 0 "$defaults
" "" settings --clear
timeout 30 wine reg query 'HKCU\Software\Kelvane' </dev/null >/dev/null 2>&1 && fail "HKCU\Software\Kelvane left" || pass
run 0 "$defaults
" "" settings --clear
surrogate_ended
wine "$build/bin/kelvane-surrogate.exe" /UnregServer </dev/null || fail "the surrogate's /UnregServer"
verdict
