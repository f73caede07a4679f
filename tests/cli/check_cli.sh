#!/usr/bin/env bash
# kelvane.exe end to end: the real client, the registered kelvane.dll and the
# registered simulator with its shipped demo data, in a Wine prefix of these
# tests' own. Every case checks the exit status, stdout and stderr exactly.
set -euo pipefail
exe=$1 kelvane_dll=$2 tavsim_dll=$3 prefix=$4 expected=$5 work=$6

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
wine_prefix_up "$prefix"

rm -rf "$work"
mkdir -p "$work/storage"
unset TAVSIM_DATA  # the demo data installed beside tavsim.dll
export TAVSIM_STORAGE
TAVSIM_STORAGE=$(winepath -w "$work/storage")
for dll in "$kelvane_dll" "$tavsim_dll"; do
  wine regsvr32 /s "$(winepath -w "$dll")" || { echo "FAIL: regsvr32 $dll"; exit 1; }
done
data=$(dirname "$tavsim_dll")/tavsim-data/demo

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run STATUS STDOUT STDERR ARGS...: STDOUT and STDERR are the exact texts,
# or @file for a file's contents.
run() {
  local status=$1 out=$2 err=$3
  shift 3
  local got_status=0
  wine "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null || got_status=$?
  [ "$got_status" = "$status" ] || fail "kelvane $* exited $got_status, expected $status"
  case $out in @*) cp "${out#@}" "$work/want-out" ;; *) printf '%s' "$out" >"$work/want-out" ;; esac
  case $err in @*) cp "${err#@}" "$work/want-err" ;; *) printf '%s' "$err" >"$work/want-err" ;; esac
  cmp -s "$work/out" "$work/want-out" || fail "kelvane $* stdout:
$(diff "$work/want-out" "$work/out" | head -20)"
  cmp -s "$work/err" "$work/want-err" || fail "kelvane $* stderr:
$(diff "$work/want-err" "$work/err" | head -20)"
}
lines() { printf '%s\n' "$@"; }

# --- the commands, sync and async
run 0 @"$expected/Axes.natural" "" types /demo/CONFIG/Axes --sort natural
run 0 @"$expected/Axes.natural" "" types /demo/CONFIG/Axes --async --sort=natural
run 0 @"$data/Signals" "" types /demo/CONFIG/Signals          # the controller's own order
run 0 @"$data/Signals" "" types /demo/CONFIG/Signals --async
run 0 @"$expected/Programs.natural-mixed" "" types /demo/CONFIG/Programs --sort natural-mixed
run 0 @"$expected/Signals.descending-nocase.alnum" "" types /demo/CONFIG/Signals --filter alnum --sort descending-nocase
run 0 "$(lines 1 2 10 20 100)
" "" types /demo/CONFIG/Signals --filter digits --async
run 0 "" "" types /demo/CONFIG/Spare
run 0 "35
" "" count /demo/CONFIG/Axes
run 0 "30
" "" count /demo/CONFIG/Signals --async
run 0 "0
" "" count /demo/CONFIG/Spare --async
grep -q "^Überwachung$" "$expected/Axes.natural" || fail "the expected names lost their UTF-8"

# Every sort and filter name is its mode's number, and the modes differ on the demo data.
declare -A seen=()
for pair in ascending:1 ascending-nocase:2 descending:4 descending-nocase:5 natural:6 \
            natural-nocase:7 natural-mixed:8; do
  name=${pair%:*} number=${pair#*:}
  wine "$exe" types /demo/CONFIG/Axes --sort "$number" >"$work/by-number"
  run 0 @"$work/by-number" "" types /demo/CONFIG/Axes --sort "$name"
  sum=$(md5sum <"$work/by-number")
  [ -z "${seen[$sum]:-}" ] || fail "--sort $name orders as --sort ${seen[$sum]}"
  seen[$sum]=$name
done
for pair in letters:1 digits:2 alnum:3; do
  name=${pair%:*} number=${pair#*:}
  wine "$exe" types /demo/CONFIG/Axes --filter "$number" >"$work/by-number"
  run 0 @"$work/by-number" "" types /demo/CONFIG/Axes --filter "$name"
done
run 0 "$(lines Spindle Gantry Linear linear Überwachung Ölpumpe Émetteur café)
" "" types /demo/CONFIG/Axes --filter letters

# --- SaveAs and Reset: Reset after a SaveAs over a domain restores what was shipped
run 0 "" "" save /demo/CONFIG/Axes backup.cfg
# A saved file starts with a byte-order mark, then the names, one per line.
{ printf '\357\273\277'; cat "$data/Axes"; } | cmp -s "$work/storage/demo/backup.cfg" - ||
  fail "backup.cfg is not the Axes domain"
run 0 "" "" save /demo/CONFIG/Signals Axes
run 0 "30
" "" count /demo/CONFIG/Axes
run 0 @"$data/Signals" "" types /demo/CONFIG/Axes
run 0 "" "" reset /demo/CONFIG/Axes
run 0 "35
" "" count /demo/CONFIG/Axes
run 0 @"$data/Axes" "" types /demo/CONFIG/Axes
run 0 "" "" reset /demo/CONFIG/Axes
[ "$(cd "$work/storage" && find . | sort | tr '\n' ' ')" = ". ./demo ./demo/backup.cfg " ] ||
  fail "storage holds $(cd "$work/storage" && find . | sort | tr '\n' ' ')"

# --- bad input: a clear error on stderr, nothing on stdout, exit status 1
init_failed() { lines "kelvane: Init failed: $1" "kelvane: error trace: $2"; }
run 1 "" "$(init_failed "0x80070003 HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)" \
            "Failed initializing OB:KelvaneImpl[76]; ")
" types /nosuch/CONFIG/Axes
run 1 "" "$(init_failed "0x80070002 HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)" \
            "Couldn't create controller connection:KelvaneImpl[104]; ")
" count /demo/CONFIG/Nosuch --async
for url in demo/CONFIG/Axes /demo/config/Axes /demo/CONFIG/Axes/ //CONFIG/Axes /demo/CONFIG/; do
  run 1 "" "$(init_failed "0x80070057 E_INVALIDARG" "Invalid URL:KelvaneImpl[51]; ")
" types "$url"
done
for name in 'C:\evil' '\evil' '..\evil' 'sub\evil' 'CON' 'nul.txt' 'a?b' 'a:b' 'x.'; do
  run 1 "" "kelvane: SaveAs failed: 0x8007007B HRESULT_FROM_WIN32(ERROR_INVALID_NAME)
" save /demo/CONFIG/Axes "$name"
done
run 1 "" "kelvane: SaveAs failed: 0x80070057 E_INVALIDARG
" save /demo/CONFIG/Axes ""
[ "$(cd "$work/storage" && find . | sort | tr '\n' ' ')" = ". ./demo ./demo/backup.cfg " ] ||
  fail "a refused SaveAs wrote $(cd "$work/storage" && find . | sort | tr '\n' ' ')"
[ ! -e "$work/evil" ] && [ ! -e "$(dirname "$work")/evil" ] || fail "a refused SaveAs wrote evil"

# --- the command line: usage errors exit 2
usage="kelvane: usage: kelvane COMMAND [ARGUMENTS]; see kelvane --help
"
run 2 "" "kelvane: no command given; try kelvane --help
$usage"
run 2 "" "kelvane: unknown command: list
$usage" list /demo/CONFIG/Axes
run 2 "" "kelvane: missing URL
$usage" types
run 2 "" "kelvane: missing FILE
$usage" save /demo/CONFIG/Axes
run 2 "" "kelvane: too many arguments: extra
$usage" count /demo/CONFIG/Axes extra
run 2 "" "kelvane: unknown sort mode: natural-ish
$usage" types /demo/CONFIG/Axes --sort natural-ish
run 2 "" "kelvane: unknown sort mode: 9
$usage" types /demo/CONFIG/Axes --sort 9
run 2 "" "kelvane: unknown filter mode: 4
$usage" types /demo/CONFIG/Axes --filter 4
run 2 "" "kelvane: --sort needs a MODE
$usage" types /demo/CONFIG/Axes --sort
run 2 "" "kelvane: --filter given twice
$usage" types /demo/CONFIG/Axes --filter 1 --filter 2
run 2 "" "kelvane: unknown option: --sort
$usage" count /demo/CONFIG/Axes --sort 1
run 2 "" "kelvane: unknown option: --async
$usage" save /demo/CONFIG/Axes x --async
run 2 "" "kelvane: --version takes no arguments
$usage" --version x
run 0 "kelvane 1.0.0
" "" --version
wine "$exe" --help >"$work/help" || fail "--help exited $?"
head -1 "$work/help" | grep -qx 'Usage: kelvane COMMAND \[ARGUMENTS\]' || fail "--help: $(head -1 "$work/help")"
grep -q '^Exit status: 0 done, 1 a request failed, 2 the command line is wrong.$' "$work/help" ||
  fail "--help does not tell the exit status"

# --- and without kelvane.dll registered, a clear failure
wine regsvr32 /u /s "$(winepath -w "$kelvane_dll")"
run 1 "" "kelvane: CLSIDFromProgID(\"Kelvane.Kelvane\") failed: 0x800401F3 CO_E_CLASSSTRING
kelvane: is kelvane.dll registered (regsvr32 kelvane.dll)?
" count /demo/CONFIG/Axes
wine regsvr32 /u /s "$(winepath -w "$tavsim_dll")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "cli: every command, sync and async, every mode name and the bad inputs behave"
