#!/usr/bin/env bash
# The clean-up of a script that sources the Wine set-up, however the script
# ends: the caller's own commands (given with on_exit) run, the last given
# first, while the prefix's wineserver still runs; then that server stops; and
# the script's exit status is the one it ended with. One prefix, one case at a
# time, each child bounded.
set -euo pipefail
work=$1
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../support/checks.sh"
setup=$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-prefix.sh

mkdir -p "$work"
prefix=$(cd "$work" && pwd)/wineprefix
# A server that an interrupted run left would outlive every case.
wine_prefix_down "$prefix"
rm -rf "$work"
wine_prefix_make "$prefix"
on_exit wine_prefix_down "$prefix"

# servers PREFIX: the wineservers of PREFIX, by process id; the child's too.
servers() { wine_prefix_pids "$1" /wineserver; }
export -f servers
# servers_gone: true once the prefix has no wineserver, false after 10 s.
servers_gone() {
  local _
  for _ in $(seq 100); do
    [ -z "$(servers "$prefix")" ] && return 0
    sleep 0.1
  done
  return 1
}

# The child: sets the prefix up, gives two clean-ups of its own (the later
# one fails and exits, which must stop neither the other nor the server's)
# and one in a subshell, then ends the way its argument says.
cat >"$work/child.sh" <<'END'
set -euo pipefail
setup=$1 prefix=$2 log=$3 way=$4
source "$setup"
wine_prefix_up "$prefix"
server() { [ -n "$(servers "$prefix")" ] && echo up || echo down; }
first() { echo "first, server $(server)" >>"$log"; }
second() { echo "second, server $(server)" >>"$log"; false; exit 9; }
on_exit first
on_exit second
# A subshell's clean-up is its own, and runs when it ends.
sub() { echo "a subshell's own" >>"$log"; }
(on_exit sub)
echo ready >>"$log"
case $way in
  end) ;;
  exit) exit 3 ;;
  failure) false; echo "went on after a failure" >>"$log" ;;
  signal) sleep 60 </dev/null >/dev/null 2>&1 & on_exit kill "$!"; wait ;;
esac
END

expected_log="a subshell's own
ready
second, server up
first, server up"

# WAY STATUS: how the child ends, and the status it must end with.
while read -r way status; do
  log=$work/$way.log
  : >"$log"
  got=0
  if [ "$way" = signal ]; then
    timeout 60 bash "$work/child.sh" "$setup" "$prefix" "$log" "$way" &
    child=$!
    # Once the child waits for its sleep, whose clean-up it has given.
    for _ in $(seq 300); do
      script=$(pgrep -P "$child" -x bash || true)
      [ -n "$script" ] && pgrep -P "$script" -x sleep >/dev/null && break
      sleep 0.1
    done
    kill -TERM "$script"
    wait "$child" || got=$?
  else
    timeout 60 bash "$work/child.sh" "$setup" "$prefix" "$log" "$way" || got=$?
  fi
  [ "$got" = "$status" ] && pass || fail "$way: the script exited $got, expected $status"
  [ "$(cat "$log")" = "$expected_log" ] && pass || fail "$way: the clean-ups wrote
$(cat "$log")
expected
$expected_log"
  servers_gone && pass || fail "$way: the prefix's wineserver still runs: $(servers "$prefix")"
done <<'END'
end 0
exit 3
failure 1
signal 143
END

echo "on_exit: the caller's clean-ups run, last given first, while the prefix's server runs; then it stops; the status stays"
verdict
