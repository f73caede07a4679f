#!/usr/bin/env bash
# Runs the guide's first-hour steps word for word, in a scratch folder that
# looks like a clone after its build (build/, examples/, cmake/): install the
# SDK, register both servers in a new Wine prefix, build the examples against
# the installed SDK with find_package(Kelvane), run one against the simulator.
# The last command must print what the guide says it prints, and the SDK
# folder must hold only what the install put there.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
build=$1 src=$2 scratch=$3
guide=$src/docs/guide.md

steps=$(awk '/^<!-- first-hour -->$/{on=1; next} /^<!-- \/first-hour -->$/{on=0} on' "$guide" |
        sed '/^```/d')
expected=$(awk '/^<!-- \/first-hour -->$/{after=1; next}
                after && /^```/{if (inside) exit; inside=1; next}
                inside' "$guide")
[ -n "$steps" ] || die "the guide has no first-hour steps"
[ -n "$expected" ] || die "the guide does not say what the steps print"

rm -rf "$scratch"
mkdir -p "$scratch"
ln -s "$build" "$scratch/build"
ln -s "$src/examples" "$scratch/examples"
ln -s "$src/cmake" "$scratch/cmake"
cd "$scratch"
# The prefix that the steps name, made from the build's template before they
# run: Wine would make the same prefix on first use, only slower and bigger.
source "$src/scripts/wine-prefix.sh"
wine_prefix_make "$scratch/wineprefix"
on_exit wine_prefix_down "$scratch/wineprefix"

if ! bash -euo pipefail -c "$steps" >steps.log 2>&1 </dev/null; then
  cat steps.log
  die "the guide's steps failed: the above"
fi
actual=$(tail -n 1 steps.log | tr -d '\r')
[ "$actual" = "$expected" ] && pass || die "the last step printed '$actual'; the guide says '$expected'"
[ -f example-build/count_types.exe ] && [ -f sdk/lib/cmake/Kelvane/KelvaneConfig.cmake ] && pass ||
  die "the steps did not build against the installed SDK"
# The steps leave the SDK folder exactly as an install makes it.
cmake --install "$build" --prefix "$scratch/sdk-as-installed" >/dev/null
if ! diff <(cd sdk && find . | sort) <(cd sdk-as-installed && find . | sort) >sdk.diff; then
  cat sdk.diff
  die "the steps wrote into the SDK folder: the above"
fi
passed "first hour: the guide's steps ran and printed: $actual"
verdict
