#!/usr/bin/env bash
# Runs the benchmark: bootstraps the machine, builds kelvane-bench, runs it
# under Wine and writes, into bench/results/:
#   bench.csv    every series, ratio, growth factor and memory figure
#   bench.txt    the same as tables, as the bench printed them
#   machine.txt  where they came from: cores, CPU model, Wine version
#   bench.png    time per name against the number of names (gnuplot)
#   summary.md   the README's tables, made from bench.csv
#   remote.txt   the three paths to Kelvane: in process, from another
#                apartment, from another process (kelvane-bench-remote)
#   remote64.txt the same from a 64-bit client, whose one path is the
#                surrogate (bin/x64/kelvane-bench-remote)
#
#   bash scripts/bench.sh            # the full run: a few minutes
#   bash scripts/bench.sh --quick    # small sizes, into the build tree instead
#
# KELVANE_BUILD_DIR picks the build tree (default build), KELVANE_BENCH_RESULTS
# the folder of the results.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BUILD_DIR:-build}
quick=false
for arg in "$@"; do [ "$arg" = --quick ] && quick=true; done
if $quick; then
  results=${KELVANE_BENCH_RESULTS:-$build/bench-results}
else
  results=${KELVANE_BENCH_RESULTS:-bench/results}
fi

if ! command -v gnuplot >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench: gnuplot is missing; run as root to install it" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends gnuplot-nox >/dev/null
fi
bash scripts/build.sh "$build" kelvane-bench kelvane-bench-remote kelvaneps kelvane tavsim \
  kelvane-surrogate kelvane_x64

source scripts/wine-prefix.sh
wine_prefix_up "$build/wineprefix"

mkdir -p "$results"
{
  echo "cores: $(nproc)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "wine: $(wine --version)"
  echo "compiler: $(i686-w64-mingw32-g++-posix --version | head -1)"
} > "$results/machine.txt"
start=$(date +%s)
# The bench writes its CSV relative to the current folder, which Wine sees too.
wine "$build/bench/kelvane-bench.exe" "$@" --csv "$results/bench.csv" | tee "$results/bench.txt"
echo "wall time: $(( $(date +%s) - start )) s" >> "$results/machine.txt"

# The three paths need the DLLs registered, with the hosting out of process.
# The 64-bit client's path needs the 64-bit proxy/stub DLL too.
bash scripts/register.sh -s "$build/bin/kelvane-surrogate.exe" "$build" "$build/bin/kelvaneps.dll" \
  "$build/bin/x64/kelvaneps.dll" "$build/server/kelvane.dll" "$build/bin/tavsim.dll" >/dev/null
remote_args=()
$quick && remote_args=(--quick)
{
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  wine "$build/bench/kelvane-bench-remote.exe" "${remote_args[@]}" | tr -d '\r'
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$results/remote.txt"
{
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  wine "$build/bin/x64/kelvane-bench-remote.exe" "${remote_args[@]}" | tr -d '\r'
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$results/remote64.txt"
bash scripts/register.sh -u -s "$build/bin/kelvane-surrogate.exe" "$build" "$build/server/kelvane.dll" \
  >/dev/null
bash scripts/register.sh -u "$build" "$build/bin/kelvaneps.dll" "$build/bin/x64/kelvaneps.dll" >/dev/null
bash scripts/register.sh "$build" "$build/server/kelvane.dll" >/dev/null

gnuplot -e "csv='$results/bench.csv'; png='$results/bench.png'" bench/plot.gp
awk -F, -f bench/summary.awk "$results/bench.csv" > "$results/summary.md"
echo "bench: results in $results"
