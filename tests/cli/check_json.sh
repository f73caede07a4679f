#!/usr/bin/env bash
# kelvane --json, as a script meets it: one JSON document on stdout for types
# and count, success or failure, correctly escaped; the exit status as without
# --json. Runs the real client against both servers registered in a Wine
# prefix of this test's own; a JSON parser other than ours (CMake's) reads
# the documents back.
set -euo pipefail
exe=$1 kelvane_dll=$2 tavsim_dll=$3 prefix=$4 work=$5 decoder=$6

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/run-kelvane.sh"
wine_prefix_up "$prefix"
for dll in "$kelvane_dll" "$tavsim_dll"; do wine regsvr32 /s "$(winepath -w "$dll")"; done

rm -rf "$work"
mkdir -p "$work/data/odd"
unset TAVSIM_DATA
export TAVSIM_STORAGE
# Beside the data folder: the simulator refuses a storage folder that holds it.
TAVSIM_STORAGE=$(winepath -w "$work/storage")


# json STATUS EXPECTED ARGS...: kelvane ARGS --json exits with STATUS and
# prints exactly the document EXPECTED and a line feed.
json() {
  local status=$1 expected=$2
  shift 2
  run "$status" "$expected
" "*" "$@" --json
}
# The names that CMake's JSON parser reads from the last document.
decoded_names() { cmake -DJSON_FILE="$work/out" -DKEY=names -P "$decoder" 2>&1; }

# --- success: the URL, the count, the names in the order the client got them
json 0 '{"command":"types","url":"/demo/CONFIG/Signals","count":5,"names":["1","2","10","20","100"]}' \
     types /demo/CONFIG/Signals --filter digits
json 0 '{"command":"types","url":"/demo/CONFIG/Signals","count":5,"names":["1","2","10","20","100"]}' \
     types /demo/CONFIG/Signals --async --filter digits
json 0 '{"command":"types","url":"/demo/CONFIG/Spare","count":0,"names":[]}' types /demo/CONFIG/Spare
json 0 '{"command":"count","url":"/demo/CONFIG/Axes","count":35}' count /demo/CONFIG/Axes
json 0 '{"command":"count","url":"/demo/CONFIG/Spare","count":0}' count /demo/CONFIG/Spare --async

# A whole sorted domain: the same names as the plain output, in its order.
wine "$exe" types /demo/CONFIG/Axes --sort natural-mixed >"$work/plain"
wine "$exe" types /demo/CONFIG/Axes --sort natural-mixed --json >"$work/out"
[ "$(decoded_names)" = "$(cat "$work/plain")" ] && pass || fail "the JSON names differ from the plain ones"
grep -q '"count":35,' "$work/out" && pass || fail "the JSON count of Axes is not 35"
LC_ALL=C grep -q '[^ -~]' "$work/out" && fail "the document is not plain ASCII"

# --- escaping: quotes, backslashes, control characters, non-ASCII, a pair
printf '%b\n' 'say "hi"' 'back\\slash' 'ctrl\001x' 'del\177' 'bs\bff\f' \
       '\303\226lpumpe' '\360\237\230\200' 'a/b' >"$work/data/odd/Names"
export TAVSIM_DATA
TAVSIM_DATA=$(winepath -w "$work/data")
json 0 '{"command":"types","url":"/odd/CONFIG/Names","count":8,"names":["say \"hi\"","back\\slash","ctrl\u0001x","del\u007f","bs\bff\f","\u00d6lpumpe","\ud83d\ude00","a/b"]}' \
     types /odd/CONFIG/Names
[ "$(decoded_names)" = "$(cat "$work/data/odd/Names")" ] && pass ||
  fail "a JSON parser does not read the names back as they were"
unset TAVSIM_DATA

# --- failures: the operation, the HRESULT, its name and the error trace
json 1 '{"command":"types","url":"/demo/CONFIG/Nosuch","error":{"operation":"Init","hresult":"0x80070002","name":"HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)","trace":"Couldn'"'"'t create controller connection:KelvaneImpl[104]; "}}' \
     types /demo/CONFIG/Nosuch
json 1 '{"command":"count","url":"demo/CONFIG/Axes","error":{"operation":"Init","hresult":"0x80070057","name":"E_INVALIDARG","trace":"Invalid URL:KelvaneImpl[51]; "}}' \
     count demo/CONFIG/Axes
json 1 '{"command":"count","url":"/nosuch/CONFIG/Axes","error":{"operation":"Init","hresult":"0x80070003","name":"HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)","trace":"Failed initializing OB:KelvaneImpl[76]; "}}' \
     count /nosuch/CONFIG/Axes --async
# The plain diagnostics stay on stderr.
grep -q '^kelvane: Init failed: 0x80070003' "$work/err" && pass || fail "no diagnostics on stderr with --json"

# --- save and reset: the URL and the file, or the failure; sync and async
json 0 '{"command":"save","url":"/demo/CONFIG/Axes","file":"copy"}' save /demo/CONFIG/Axes copy
[ -f "$work/storage/demo/copy" ] && pass || fail "save --json saved no copy"
json 0 '{"command":"save","url":"/demo/CONFIG/Signals","file":"Axes"}' save /demo/CONFIG/Signals Axes --async
json 0 '{"command":"count","url":"/demo/CONFIG/Axes","count":30}' count /demo/CONFIG/Axes
json 0 '{"command":"reset","url":"/demo/CONFIG/Axes"}' reset /demo/CONFIG/Axes
json 0 '{"command":"reset","url":"/demo/CONFIG/Axes"}' reset /demo/CONFIG/Axes --async
json 0 '{"command":"count","url":"/demo/CONFIG/Axes","count":35}' count /demo/CONFIG/Axes
json 1 '{"command":"save","url":"/demo/CONFIG/Axes","file":"a?b","error":{"operation":"SaveAs","hresult":"0x8007007B","name":"HRESULT_FROM_WIN32(ERROR_INVALID_NAME)","trace":null}}' \
     save /demo/CONFIG/Axes 'a?b'
json 1 '{"command":"save","url":"/demo/CONFIG/Axes","file":"","error":{"operation":"SaveAs","hresult":"0x80070057","name":"E_INVALIDARG","trace":null}}' \
     save /demo/CONFIG/Axes '' --async
json 1 '{"command":"reset","url":"/demo/CONFIG/Nosuch","error":{"operation":"Init","hresult":"0x80070002","name":"HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)","trace":"Couldn'"'"'t create controller connection:KelvaneImpl[104]; "}}' \
     reset /demo/CONFIG/Nosuch --async
# The controller's own text stays on stderr, after the diagnostics.
[ "$(tail -1 "$work/err")" = "kelvane: controller: unknown domain \"Nosuch\" of controller \"demo\": its domains are the files in \"$(winepath -w "$(dirname "$tavsim_dll")/tavsim-data/demo")\" and those saved in \"$(winepath -w "$work/storage/demo")\"" ] && pass ||
  fail "no controller text after the diagnostics with --json: $(cat "$work/err")"

# --- a wrong command line: exit 2, the message on stderr and in the document,
# wherever --json stands before "--"
json 2 '{"command":"types","url":"/demo/CONFIG/Axes","error":{"operation":"command line","message":"unknown sort mode: sideways"}}' \
     types /demo/CONFIG/Axes --sort sideways
grep -qx 'kelvane: unknown sort mode: sideways' "$work/err" && pass || fail "a usage error with --json: stderr $(cat "$work/err")"
json 2 '{"command":"count","url":null,"error":{"operation":"command line","message":"missing URL"}}' count
json 2 '{"command":null,"url":null,"error":{"operation":"command line","message":"unknown command: list"}}' list /x
json 2 '{"command":"save","url":"/demo/CONFIG/Axes","error":{"operation":"command line","message":"too many arguments: c"}}' \
     save /demo/CONFIG/Axes b c
json 2 '{"command":"types","url":"/demo/CONFIG/Axes","error":{"operation":"command line","message":"unknown option: --sorted=\"x\""}}' \
     types /demo/CONFIG/Axes '--sorted="x"'
wine "$exe" --json save /demo/CONFIG/Axes >"$work/out" 2>/dev/null </dev/null && status=0 || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/out")" = '{"command":null,"url":null,"error":{"operation":"command line","message":"unknown command: --json"}}' ] && pass ||
  fail "--json before the command: exit $status, stdout $(cat "$work/out")"
wine "$exe" save /demo/CONFIG/Axes -- --json x >"$work/out" 2>/dev/null </dev/null && status=0 || status=$?
[ "$status" = 2 ] && [ ! -s "$work/out" ] && pass || fail "--json after --: exit $status, stdout $(cat "$work/out")"

# --- not registered: no trace at all, and a quote in the operation's name
wine regsvr32 /u /s "$(winepath -w "$kelvane_dll")"
json 1 '{"command":"count","url":"/demo/CONFIG/Axes","error":{"operation":"CLSIDFromProgID(\"Kelvane.Kelvane\")","hresult":"0x800401F3","name":"CO_E_CLASSSTRING","trace":null}}' \
     count /demo/CONFIG/Axes
wine regsvr32 /u /s "$(winepath -w "$tavsim_dll")"

verdict
