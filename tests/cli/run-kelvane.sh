# Sourced by the client's test scripts, after tests/support/checks.sh.
# run STATUS STDOUT STDERR ARGS...: runs "$exe" ARGS under Wine with no
# input (exe and work are the caller's); its exit status must be STATUS, and
# its stdout and stderr exactly STDOUT and STDERR: a text, @FILE for a
# file's contents, or * for anything. Each of the three is one check.
# shellcheck shell=bash disable=SC2154  # exe and work are the caller's
run() {
  local status=$1 out=$2 err=$3 got=0 stream want
  shift 3
  wine "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null || got=$?
  [ "$got" = "$status" ] && pass || fail "kelvane $* exited $got, expected $status"
  for stream in out err; do
    want=$out
    [ $stream = out ] || want=$err
    [ "$want" != "*" ] || continue
    case $want in @*) cp "${want#@}" "$work/want-$stream" ;; *) printf '%s' "$want" >"$work/want-$stream" ;; esac
    cmp -s "$work/$stream" "$work/want-$stream" && pass || fail "kelvane $* std$stream:
$(diff "$work/want-$stream" "$work/$stream" | head -20)"
  done
}
