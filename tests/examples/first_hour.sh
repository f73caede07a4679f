#!/usr/bin/env bash
# Runs the guide's first-hour steps word for word, in a scratch folder that
# looks like a clone after its build (build/, examples/, cmake/): install the
# SDK, register both servers in a new Wine prefix, build the examples against
# the installed SDK with find_package(Kelvane), run one against the simulator.
# The last command must print what the guide says it prints, and the SDK
# folder must hold only what the install put there.
set -euo pipefail
build=$1 src=$2 scratch=$3
guide=$src/docs/guide.md

steps=$(awk '/^<!-- first-hour -->$/{on=1; next} /^<!-- \/first-hour -->$/{on=0} on' "$guide" |
        sed '/^```/d')
expected=$(awk '/^<!-- \/first-hour -->$/{after=1; next}
                after && /^```/{if (inside) exit; inside=1; next}
                inside' "$guide")
[ -n "$steps" ] || { echo "the guide has no first-hour steps"; exit 1; }
[ -n "$expected" ] || { echo "the guide does not say what the steps print"; exit 1; }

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
  echo "the guide's steps failed:"
  cat steps.log
  exit 1
fi
actual=$(tail -n 1 steps.log | tr -d '\r')
if [ "$actual" != "$expected" ]; then
  echo "the last step printed '$actual'; the guide says '$expected'"
  exit 1
fi
[ -f example-build/count_types.exe ] && [ -f sdk/lib/cmake/Kelvane/KelvaneConfig.cmake ] ||
  { echo "the steps did not build against the installed SDK"; exit 1; }
# The steps leave the SDK folder exactly as an install makes it.
cmake --install "$build" --prefix "$scratch/sdk-as-installed" >/dev/null
if ! diff <(cd sdk && find . | sort) <(cd sdk-as-installed && find . | sort) >sdk.diff; then
  echo "the steps wrote into the SDK folder:"
  cat sdk.diff
  exit 1
fi
echo "first hour: the guide's steps ran and printed: $actual"
