#!/usr/bin/env bash
# scripts/build.sh BUILD_DIR [TARGET...]: installs what is missing, configures
# the cross build and builds the targets (everything by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift

bash scripts/bootstrap.sh "$build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
