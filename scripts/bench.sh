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
#   bash scripts/bench.sh --cli      # only kelvane.exe: plain types against --json
#
# KELVANE_BUILD_DIR picks the build tree (default build), KELVANE_BENCH_RESULTS
# the folder of the results.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BUILD_DIR:-build}
quick=false
for arg in "$@"; do [ "$arg" = --quick ] && quick=true; done

# --cli: kelvane.exe types of one domain of 1,048,576 names through the real
# component and simulator, printed plainly, as --json and --out-of-process
# (Kelvane in its surrogate) into files, side by side: the sides alternate,
# each is run KELVANE_CLI_BENCH_RUNS times (default 3), and the medians, the
# client's peak memory (its resident set's high-water mark) and their ratios
# go to cli.txt. Every output is checked against the domain first. Each
# --out-of-process run is followed at once by another ("warm"), which finds
# the surrogate of the one before still lingering and so shows what a run
# costs past the surrogate's start.
# KELVANE_CLI_BENCH_NAMES changes the size, and KELVANE_CLI_BASELINE=EXE adds
# the plain output of another kelvane.exe.
bench_cli() {
  local results=${KELVANE_BENCH_RESULTS:-bench/results}
  local names=${KELVANE_CLI_BENCH_NAMES:-1048576} runs=${KELVANE_CLI_BENCH_RUNS:-3}
  bash scripts/build.sh "$build" kelvane tavsim kelvane_cli kelvaneps kelvane-surrogate
  source scripts/wine-prefix.sh
  wine_prefix_up "$build/wineprefix"
  local work
  work=$(cd "$build" && pwd)/cli-bench
  rm -rf "$work"
  mkdir -p "$work/data/bench" "$work/storage" "$results"
  # Names of 8 to 13 characters, mixed case, each with a number.
  awk -v n="$names" 'BEGIN { for (i = 0; i < n; i++) printf "%s%d\n", (i % 2 ? "Type" : "axis"), i }' \
    >"$work/data/bench/Names"
  local exe=$build/bin/kelvane.exe
  # The hosting out of process for the --out-of-process side, taken away
  # again at the end: kelvane.dll stays registered in process.
  bash scripts/register.sh -s "$build/bin/kelvane-surrogate.exe" "$build" "$build/bin/kelvaneps.dll" \
    "$build/server/kelvane.dll" "$build/bin/tavsim.dll" >/dev/null
  TAVSIM_DATA=$(winepath -w "$work/data") TAVSIM_STORAGE=$(winepath -w "$work/storage")
  export TAVSIM_DATA TAVSIM_STORAGE
  # The surrogate's simulator reads the user's settings, not this shell's
  # variables: the same folders are the user's for the run, and the settings
  # from before come back at the end.
  local settings_key='HKCU\Software\Kelvane\Simulator' saved_settings
  saved_settings=$(winepath -w "$work/settings.reg")
  if wine reg export "$settings_key" "$saved_settings" /y >/dev/null 2>&1; then
    on_exit wine reg import "$saved_settings"
  fi
  on_exit wine reg delete "$settings_key" /f
  wine reg add "$settings_key" /v DataFolder /d "$TAVSIM_DATA" /f >/dev/null
  wine reg add "$settings_key" /v StorageFolder /d "$TAVSIM_STORAGE" /f >/dev/null
  local url=/bench/CONFIG/Names
  # side NAME EXE ARGS...: one timed run into $work/NAME.out, its seconds appended to $work/NAME.times.
  # Its peak resident set in KiB appended to $work/NAME.peaks: the client's
  # own process, which wine becomes.
  side() {
    local name=$1 program=$2 start end
    shift 2
    start=$(date +%s.%N)
    /usr/bin/time -f %M -a -o "$work/$name.peaks" wine "$program" types "$url" "$@" >"$work/$name.out"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >>"$work/$name.times"
  }
  local sides=(plain json oop) i
  [ -n "${KELVANE_CLI_BASELINE:-}" ] && sides+=(baseline)
  for i in $(seq "$runs"); do
    # Rotate the order, so that whatever the machine does meanwhile falls on every side alike.
    local k
    for k in $(seq 0 $((${#sides[@]} - 1))); do
      case ${sides[$(( (i + k) % ${#sides[@]} ))]} in
        plain) side plain "$exe" ;;
        json) side json "$exe" --json ;;
        # A surrogate ends some 1.5 s after its last client: the cold run
        # waits for the one before to be gone.
        oop) sleep 2 && side oop "$exe" --out-of-process && side warm "$exe" --out-of-process ;;
        baseline) side baseline "$KELVANE_CLI_BASELINE" ;;
      esac
    done
    cmp -s "$work/plain.out" "$work/data/bench/Names" || { echo "bench: plain output differs from the domain" >&2; exit 1; }
    cmp -s "$work/oop.out" "$work/data/bench/Names" || { echo "bench: --out-of-process output differs from the domain" >&2; exit 1; }
    cmp -s "$work/warm.out" "$work/data/bench/Names" || { echo "bench: the warm --out-of-process output differs from the domain" >&2; exit 1; }
    grep -q "^{\"command\":\"types\",\"url\":\"$url\",\"count\":$names,\"names\":\[\"axis0\",\"Type1\"," "$work/json.out" ||
      { echo "bench: the --json document is not the domain's" >&2; exit 1; }
    if [ -n "${KELVANE_CLI_BASELINE:-}" ]; then
      cmp -s "$work/baseline.out" "$work/data/bench/Names" || { echo "bench: baseline output differs" >&2; exit 1; }
    fi
  done
  median() { sort -g "$work/$1.${2:-times}" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  {
    echo "kelvane.exe types of $names names ($(wc -c <"$work/data/bench/Names") bytes), $runs runs a side, medians:"
    echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(wine --version)"
    local plain json
    plain=$(median plain) json=$(median json)
    printf 'plain:  %.2f s (runs: %s)\n' "$plain" "$(tr '\n' ' ' <"$work/plain.times")"
    printf 'json:   %.2f s (runs: %s)\n' "$json" "$(tr '\n' ' ' <"$work/json.times")"
    if [ -n "${KELVANE_CLI_BASELINE:-}" ]; then
      printf 'baseline plain (%s): %.2f s (runs: %s)\n' "$KELVANE_CLI_BASELINE" "$(median baseline)" \
        "$(tr '\n' ' ' <"$work/baseline.times")"
    fi
    awk -v p="$plain" -v j="$json" 'BEGIN { printf "plain / json: %.2f (goal: at most 1.5)\n", p / j }'
    local oop
    oop=$(median oop)
    printf 'out of process: %.2f s (runs: %s)\n' "$oop" "$(tr '\n' ' ' <"$work/oop.times")"
    awk -v o="$oop" -v p="$plain" 'BEGIN { printf "out of process / in process: %.2f (goal: at most 2.0)\n", o / p }'
    local warm
    warm=$(median warm)
    printf 'out of process, the surrogate already running: %.2f s (runs: %s)\n' "$warm" "$(tr '\n' ' ' <"$work/warm.times")"
    awk -v w="$warm" -v o="$oop" -v p="$plain" \
      'BEGIN { printf "  / in process: %.2f; the surrogate'"'"'s start: %.2f s\n", w / p, o - w }'
    local peak_plain peak_oop
    peak_plain=$(median plain peaks) peak_oop=$(median oop peaks)
    printf 'client peak memory: in process %d KiB, out of process %d KiB (medians)\n' "$peak_plain" "$peak_oop"
    awk -v o="$peak_oop" -v p="$peak_plain" \
      'BEGIN { printf "client peak memory, out of process / in process: %.2f (goal: at most 1.3)\n", o / p }'
  } | tee "$results/cli.txt"
  bash scripts/register.sh -u -s "$build/bin/kelvane-surrogate.exe" "$build" "$build/bin/kelvaneps.dll" \
    "$build/server/kelvane.dll" "$build/bin/tavsim.dll" >/dev/null
  bash scripts/register.sh -u "$build" "$build/bin/kelvaneps.dll" >/dev/null
  bash scripts/register.sh "$build" "$build/server/kelvane.dll" >/dev/null
  rm -rf "$work"
}
for arg in "$@"; do
  if [ "$arg" = --cli ]; then
    bench_cli
    exit 0
  fi
done
if $quick; then
  results=${KELVANE_BENCH_RESULTS:-$build/bench-results}
else
  results=${KELVANE_BENCH_RESULTS:-bench/results}
fi

bash scripts/bootstrap.sh "$build" --bench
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
# Everything registered above goes again, kelvane.dll is registered again in
# process: the bench leaves no proxy/stub DLL and no hosting out of process
# in the developer's prefix.
bash scripts/register.sh -u -s "$build/bin/kelvane-surrogate.exe" "$build" "$build/bin/kelvaneps.dll" \
  "$build/bin/x64/kelvaneps.dll" "$build/server/kelvane.dll" "$build/bin/tavsim.dll" >/dev/null
bash scripts/register.sh -u "$build" "$build/bin/kelvaneps.dll" "$build/bin/x64/kelvaneps.dll" >/dev/null
bash scripts/register.sh "$build" "$build/server/kelvane.dll" >/dev/null

gnuplot -e "csv='$results/bench.csv'; png='$results/bench.png'" bench/plot.gp
awk -F, -f bench/summary.awk "$results/bench.csv" > "$results/summary.md"
echo "bench: results in $results"
