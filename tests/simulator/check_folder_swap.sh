#!/usr/bin/env bash
# A controller opens with its storage folder apart from the data folder;
# then that storage folder is replaced by a link into the data folder. Every
# save and reset must still refuse to write there: the shipped domain stays
# as it was, byte for byte.
#   check_folder_swap.sh PREFIX PROGRAM
set -uo pipefail
prefix=$1 program=$2
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../support/checks.sh"
wine_prefix_up "$prefix"
work=$(mktemp -d)
on_exit rm -rf "$work"
mkdir -p "$work/data/plant" "$work/storage/plant" "$work/markers"
printf 'A\nB\n' > "$work/data/plant/Axes"
cp "$work/data/plant/Axes" "$work/shipped"

w() { winepath -w "$1"; }
timeout 60 wine "$program" "$(w "$work/data")" "$(w "$work/storage")" "$(w "$work/markers")" > "$work/out" 2>&1 &
pid=$!
for _ in $(seq 1 400); do [ -e "$work/markers/opened" ] && break; sleep 0.05; done
rm -rf "$work/storage/plant"
ln -s "$work/data/plant" "$work/storage/plant"
touch "$work/markers/swapped"
wait "$pid"
tr -d '\r' < "$work/out" | grep -v ' passed, '

check "the program's own checks" grep -q '^3 passed, 0 failed' <(tr -d '\r' < "$work/out")
check "the shipped domain is still there" test -f "$work/data/plant/Axes"
check "the shipped domain is unchanged" cmp -s "$work/shipped" "$work/data/plant/Axes"
check "nothing else was left in the data folder" test "$(ls -A "$work/data/plant")" = Axes
verdict
