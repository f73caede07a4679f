#!/usr/bin/env bash
# kelvane.exe end to end: the real client, the registered kelvane.dll and the
# registered simulator with its shipped demo data, in a Wine prefix of these
# tests' own. Every case checks the exit status, stdout and stderr exactly.
set -euo pipefail
exe=$1 kelvane_dll=$2 tavsim_dll=$3 prefix=$4 expected=$5 work=$6

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/run-kelvane.sh"
wine_prefix_up "$prefix"

rm -rf "$work"
mkdir -p "$work/storage"
unset TAVSIM_DATA  # the demo data installed beside tavsim.dll
export TAVSIM_STORAGE
TAVSIM_STORAGE=$(winepath -w "$work/storage")
for dll in "$kelvane_dll" "$tavsim_dll"; do
  wine regsvr32 /s "$(winepath -w "$dll")" || die "regsvr32 $dll"
done
data=$(dirname "$tavsim_dll")/tavsim-data/demo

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
grep -q "^Überwachung$" "$expected/Axes.natural" && pass || fail "the expected names lost their UTF-8"

# Every sort and filter name is its mode's number, and the modes differ on the demo data.
declare -A seen=()
for pair in ascending:1 ascending-nocase:2 descending:4 descending-nocase:5 natural:6 \
            natural-nocase:7 natural-mixed:8; do
  name=${pair%:*} number=${pair#*:}
  wine "$exe" types /demo/CONFIG/Axes --sort "$number" >"$work/by-number"
  run 0 @"$work/by-number" "" types /demo/CONFIG/Axes --sort "$name"
  sum=$(md5sum <"$work/by-number")
  [ -z "${seen[$sum]:-}" ] && pass || fail "--sort $name orders as --sort ${seen[$sum]}"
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
{ printf '\357\273\277'; cat "$data/Axes"; } | cmp -s "$work/storage/demo/backup.cfg" - && pass ||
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
[ "$(cd "$work/storage" && find . | sort | tr '\n' ' ')" = ". ./demo ./demo/backup.cfg " ] && pass ||
  fail "storage holds $(cd "$work/storage" && find . | sort | tr '\n' ' ')"

# --- bad input: a clear error on stderr, then the one hint that fits, nothing
# on stdout, exit status 1. The trace lines stay as Kelvane wrote them. What
# the controller found wrong comes as its own text, which names the folders
# it really read.
hint() { printf 'kelvane: hint: %s\n' "$1"; }
controller() { printf 'kelvane: controller: %s\n' "$1"; }
init_failed() { lines "kelvane: Init failed: $1" "kelvane: error trace: $2"; }
no_controller() {
  init_failed "0x80070003 HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)" "Failed initializing OB:KelvaneImpl[76]; "
}
data_wine=$(winepath -w "$(dirname "$tavsim_dll")/tavsim-data")
storage_wine=$(winepath -w "$work/storage")
run 1 "" "$(no_controller)
$(controller "unknown controller \"nosuch\": the data folder \"$data_wine\" has no folder of that name")
" types /nosuch/CONFIG/Axes
run 1 "" "$(init_failed "0x80070002 HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)" \
            "Couldn't create controller connection:KelvaneImpl[104]; ")
$(controller "unknown domain \"Nosuch\" of controller \"demo\": its domains are the files in \"$data_wine\\demo\" and those saved in \"$storage_wine\\demo\"")
" count /demo/CONFIG/Nosuch --async
# Folder settings that the simulator refuses, whatever their spelling: a root
# folder, or storage that is the data folder; its text says which.
storage_refused() {
  run 1 "" "$(init_failed "0x800700A1 HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)" "Failed initializing OB:KelvaneImpl[76]; ")
$(controller "$1")
" reset /demo/CONFIG/Axes
}
for root in "C:\\" "Z:\\"; do
  TAVSIM_STORAGE=$root storage_refused "TAVSIM_STORAGE \"$root\" is a root folder; the simulator needs a folder of its own below it"
done
for storage in "$data_wine" "$(tr '\\a-z' '/A-Z' <<<"$data_wine")/"; do
  full=${storage%/} && full=${full//\//\\}
  TAVSIM_STORAGE=$storage storage_refused "the storage folder \"$full\" is the data folder \"$data_wine\" or lies inside it, and the data folder is never written"
done
[ "$(cd "$(dirname "$tavsim_dll")/tavsim-data/demo" && find . -type f | sort | tr '\n' ' ')" = "./Axes ./Programs ./Signals ./Spare " ] && pass ||
  fail "a refused folder setting changed the data folder"
# The controller's text names the data folder that TAVSIM_DATA sets, as the simulator reads it.
mkdir -p "$work/other-data"
other_wine=$(winepath -w "$work/other-data")
TAVSIM_DATA="$other_wine\\" run 1 "" "$(no_controller)
$(controller "unknown controller \"demo\": the data folder \"$other_wine\" has no folder of that name")
" count /demo/CONFIG/Axes
TAVSIM_DATA="$other_wine\\gone" run 1 "" "$(no_controller)
$(controller "unknown controller \"demo\": the data folder \"$other_wine\\gone\" does not exist")
" count /demo/CONFIG/Axes

form_hint="a URL reads /controller/CONFIG/domain, for example /demo/CONFIG/Axes"
while IFS='|' read -r url want_hint; do
  run 1 "" "$(init_failed "0x80070057 E_INVALIDARG" "Invalid URL:KelvaneImpl[51]; ")
$(hint "$want_hint")
" types "$url"
done <<URLS
demo/CONFIG/Axes|$form_hint
/demo/config/Axes|CONFIG is written in capitals: /demo/CONFIG/Axes
/demo/Config/Größe|CONFIG is written in capitals: /demo/CONFIG/Größe
/demo/CONFIGS/Axes|a URL reads /controller/CONFIG/domain: "CONFIGS" stands where CONFIG belongs
/demo/CONFIG/Axes/|$form_hint
/demo/config/Axes/x|$form_hint
//CONFIG/Axes|$form_hint
/demo/CONFIG/|$form_hint
URLS

# A refused SaveAs name: the result, then the rule it broke, as a hint for
# Kelvane's own rule, as the controller's text for the simulator's ("@" in
# that text stands for the name); nothing is written. NAME is printf %b text
# (\\\\ in this heredoc for one backslash).
long479=$(printf 'a%.0s' $(seq 479))
long256=$(printf 'b%.0s' $(seq 256))
invalid_arg="kelvane: SaveAs failed: 0x80070057 E_INVALIDARG"
invalid_name="kelvane: SaveAs failed: 0x8007007B HRESULT_FROM_WIN32(ERROR_INVALID_NAME)"
refused() { controller "SaveAs file name \"$1\" $2"; }
device="is a device name"
cannot_hold="which a file name cannot hold"
while IFS='|' read -r name failed want; do
  name=$(printf '%b' "$name")
  if [ "$failed" = "$invalid_arg" ]; then want=$(hint "$want"); else want=$(controller "${want//@/$name}"); fi
  run 1 "" "$failed
$want
" save /demo/CONFIG/Axes "$name"
done <<NAMES
|$invalid_arg|Kelvane refuses an empty file name
say"hi|$invalid_arg|Kelvane refuses a file name that holds a double quote
tab\tname|$invalid_arg|Kelvane refuses a file name that holds a control character (U+0009)
bell\001|$invalid_arg|Kelvane refuses a file name that holds a control character (U+0001)
del\0177ete|$invalid_arg|Kelvane refuses a file name that holds a control character (U+007F)
$long479|$invalid_arg|Kelvane refuses a file name longer than 478 characters
$long256|$invalid_name|SaveAs file name is longer than 255 characters
C:\\\\evil|$invalid_name|SaveAs file name "@" names a drive
\\\\evil|$invalid_name|SaveAs file name "@" is an absolute path
sub\\\\evil|$invalid_name|SaveAs file name "@" names a folder
sub/evil|$invalid_name|SaveAs file name "@" names a folder
a:b|$invalid_name|SaveAs file name "@" names a drive
..\\\\evil|$invalid_name|SaveAs file name "@" contains ".."
a..b|$invalid_name|SaveAs file name "@" contains ".."
CON|$invalid_name|SaveAs file name "@" $device
nul.txt|$invalid_name|SaveAs file name "@" $device
com1 .log|$invalid_name|SaveAs file name "@" $device
a?b|$invalid_name|SaveAs file name "@" holds U+003F, $cannot_hold
1:b|$invalid_name|SaveAs file name "@" holds U+003A, $cannot_hold
a<b|$invalid_name|SaveAs file name "@" holds U+003C, $cannot_hold
LONGNA~1|$invalid_name|SaveAs file name "@" holds "~", which the file system may read as another file's short name
x.|$invalid_name|SaveAs file name "@" ends in a dot or a blank, which a file name cannot
x |$invalid_name|SaveAs file name "@" ends in a dot or a blank, which a file name cannot
NAMES
# Asynchronously too: the call's own refusal, then the hint or the text.
run 1 "" "$invalid_arg
$(hint "Kelvane refuses a file name that holds a double quote")
" save /demo/CONFIG/Axes 'say"hi' --async
run 1 "" "$invalid_name
$(refused NUL "$device")
" save /demo/CONFIG/Axes NUL --async
[ "$(cd "$work/storage" && find . | sort | tr '\n' ' ')" = ". ./demo ./demo/backup.cfg " ] && pass ||
  fail "a refused SaveAs wrote $(cd "$work/storage" && find . | sort | tr '\n' ' ')"
[ ! -e "$work/evil" ] && [ ! -e "$(dirname "$work")/evil" ] && pass || fail "a refused SaveAs wrote evil"

# --- save and reset asynchronously, and "--" before a name that looks like an option
run 0 "" "" save /demo/CONFIG/Signals Axes --async
run 0 "30
" "" count /demo/CONFIG/Axes
run 0 "" "" reset /demo/CONFIG/Axes --async
run 0 "35
" "" count /demo/CONFIG/Axes
run 0 "" "" save /demo/CONFIG/Axes -- --json
{ printf '\357\273\277'; cat "$data/Axes"; } | cmp -s "$work/storage/demo/--json" - && pass ||
  fail "save -- --json did not save a file named --json"
rm -f "$work/storage/demo/--json"
run 0 @"$data/Signals" "" types -- /demo/CONFIG/Signals
run 2 "" "kelvane: too many arguments: --sort
kelvane: usage: kelvane types URL [--sort MODE] [--filter MODE] [--async] [--json]; see kelvane help types
" types /demo/CONFIG/Signals -- --sort

# --- a stdout that takes nothing: the run fails and says so
# run_to TARGET STATUS STDERR ARGS...: stdout to the file TARGET, or closed.
run_to() {
  local target=$1 status=$2 err=$3
  shift 3
  local got=0
  if [ "$target" = closed ]; then
    wine "$exe" "$@" 2>"$work/err" </dev/null >&- || got=$?
  else
    wine "$exe" "$@" 2>"$work/err" </dev/null >"$target" || got=$?
  fi
  [ "$got" = "$status" ] && pass || fail "kelvane $* >$target exited $got, expected $status"
  printf '%s' "$err" >"$work/want-err"
  cmp -s "$work/err" "$work/want-err" && pass || fail "kelvane $* >$target stderr:
$(diff "$work/want-err" "$work/err" | head -20)"
}
for target in /dev/full closed; do
  if [ "$target" = closed ]; then
    want="kelvane: cannot write to stdout: 0x80070006 E_HANDLE"
  else
    want="kelvane: cannot write to stdout: 0x80070070 HRESULT_FROM_WIN32(ERROR_DISK_FULL)"
  fi
  run_to "$target" 1 "$want
" types /demo/CONFIG/Axes
  run_to "$target" 1 "$want
" types /demo/CONFIG/Axes --json
  run_to "$target" 1 "$want
" count /demo/CONFIG/Axes --async
  run_to "$target" 1 "$want
" --help
  run_to "$target" 1 "$want
" --version
  run_to "$target" 1 "$want
" save /demo/CONFIG/Axes backup.cfg --json
  # Nothing to write, nothing lost.
  run_to "$target" 0 "" save /demo/CONFIG/Axes backup.cfg
  run_to "$target" 0 "" types /demo/CONFIG/Spare
  # A failed request reports both failures, its own first.
  run_to "$target" 1 "$(init_failed "0x80070057 E_INVALIDARG" "Invalid URL:KelvaneImpl[51]; ")
$(hint "$form_hint")
$want
" count demo/CONFIG/Axes --json
done

# A reader that goes away after five bytes of a list far larger than a pipe holds.
mkdir -p "$work/big-data/big"
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "Name%d\n", i }' >"$work/big-data/big/List"
got=$(TAVSIM_DATA=$(winepath -w "$work/big-data") wine "$exe" types /big/CONFIG/List 2>"$work/err" </dev/null |
      head -c 5; echo "${PIPESTATUS[0]}")
[ "$got" = "Name01" ] && pass || fail "types | head -c 5: printed and exited: $got"
grep -qx 'kelvane: cannot write to stdout: 0x800700E9 HRESULT_FROM_WIN32(ERROR_PIPE_NOT_CONNECTED)' "$work/err" && pass ||
  fail "types | head -c 5: stderr $(cat "$work/err")"

# --- the command line: usage errors exit 2, with the synopsis of the command
usage="kelvane: usage: kelvane COMMAND [ARGUMENTS]; see kelvane --help
"
types_usage="kelvane: usage: kelvane types URL [--sort MODE] [--filter MODE] [--async] [--json]; see kelvane help types
"
count_usage="kelvane: usage: kelvane count URL [--async] [--json]; see kelvane help count
"
save_usage="kelvane: usage: kelvane save URL FILE [--async] [--json]; see kelvane help save
"
run 2 "" "kelvane: no command given
$usage"
run 2 "" "kelvane: unknown command: list
$usage" list /demo/CONFIG/Axes
run 2 "" "kelvane: missing URL
$types_usage" types
run 2 "" "kelvane: missing FILE
$save_usage" save /demo/CONFIG/Axes
run 2 "" "kelvane: too many arguments: extra
$count_usage" count /demo/CONFIG/Axes extra
run 2 "" "kelvane: unknown sort mode: natural-ish
$types_usage" types /demo/CONFIG/Axes --sort natural-ish
run 2 "" "kelvane: unknown sort mode: 9
$types_usage" types /demo/CONFIG/Axes --sort 9
run 2 "" "kelvane: unknown filter mode: 4
$types_usage" types /demo/CONFIG/Axes --filter 4
run 2 "" "kelvane: --sort needs a MODE
$types_usage" types /demo/CONFIG/Axes --sort
run 2 "" "kelvane: --filter given twice
$types_usage" types /demo/CONFIG/Axes --filter 1 --filter 2
run 2 "" "kelvane: unknown option: --sort
$count_usage" count /demo/CONFIG/Axes --sort 1
run 2 "" "kelvane: unknown option: --sorted
$types_usage" types /demo/CONFIG/Axes --sorted
run 2 "" "kelvane: unknown option: --quiet
$save_usage" save /demo/CONFIG/Axes x --quiet
run 2 "" "kelvane: --version takes no arguments
$usage" --version x
run 2 "" "kelvane: unknown command: list
$usage" help list
run 2 "" "kelvane: too many arguments: count
$usage" help types count
run 0 "kelvane 1.0.0
" "" --version

# --- help: the whole program's, or one command's, however it is asked for
wine "$exe" --help >"$work/help" && pass || fail "--help exited $?"
head -1 "$work/help" | grep -qx 'Usage: kelvane COMMAND \[ARGUMENTS\]' && pass || fail "--help: $(head -1 "$work/help")"
[ "$(grep -A1 '^Exit status:' "$work/help" | tr '\n' ' ')" = "Exit status: 0 done, 1 a request or writing its output failed, 2 the command line is wrong, 3 an --async request was accepted but its outcome is unknown. " ] && pass ||
  fail "--help does not tell the exit status"
for variable in TAVSIM_DATA TAVSIM_STORAGE; do
  grep -q "^  $variable " "$work/help" && pass || fail "--help does not name $variable"
done
for form in help -h /?; do run 0 @"$work/help" "" "$form"; done
for command in types count save reset; do
  wine "$exe" help "$command" >"$work/help-$command" && pass || fail "help $command exited $?"
  head -1 "$work/help-$command" | grep -q "^Usage: kelvane $command URL" && pass ||
    fail "help $command: $(head -1 "$work/help-$command")"
  cmp -s "$work/help-$command" "$work/help" && fail "help $command is the whole help"
  run 0 @"$work/help-$command" "" "$command" --help
  run 0 @"$work/help-$command" "" "$command" /?
  run 0 @"$work/help-$command" "" "$command" /demo/CONFIG/Axes -h
  run 0 @"$work/help-$command" "" --help "$command"
done

# --- not registered: which DLL to register, and how
wine regsvr32 /u /s "$(winepath -w "$kelvane_dll")"
not_registered="kelvane: CLSIDFromProgID(\"Kelvane.Kelvane\") failed: 0x800401F3 CO_E_CLASSSTRING"
run 1 "" "$not_registered
$(hint "kelvane.dll is not registered; register it with: wine regsvr32 kelvane.dll")
" count /demo/CONFIG/Axes
# Beside the program, as in the SDK, the hint names the DLL by its path.
mkdir -p "$work/sdk-bin"
cp "$exe" "$kelvane_dll" "$work/sdk-bin/"
exe=$work/sdk-bin/$(basename "$exe") run 1 "" "$not_registered
$(hint "kelvane.dll is not registered; register it with: wine regsvr32 \"$(winepath -w "$work/sdk-bin/kelvane.dll")\"")
" count /demo/CONFIG/Axes
wine regsvr32 /s "$(winepath -w "$kelvane_dll")"
wine regsvr32 /u /s "$(winepath -w "$tavsim_dll")"
run 1 "" "$(init_failed "0x80040154 REGDB_E_CLASSNOTREG" "Failed creating OB:KelvaneImpl[70]; ")
$(hint "the controller-access components are not registered; for the simulator: wine regsvr32 \"$(winepath -w "$tavsim_dll")\"")
" count /demo/CONFIG/Axes
wine regsvr32 /u /s "$(winepath -w "$kelvane_dll")"

echo "cli: every command, sync and async, every mode name, help, the hints and the bad inputs"
verdict
