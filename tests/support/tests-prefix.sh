#!/usr/bin/env bash
# The Wine prefix of the tests whose programs CTest runs itself (through the
# build's emulator), kept apart from the build tree's prefix, where a
# developer registers servers by hand:
#   tests-prefix.sh up PREFIX: PREFIX new from the build tree's template, its
#     wineserver and Wine's services started for the programs that follow;
#   tests-prefix.sh down PREFIX: that server and every program of PREFIX ended.
# The server outlives "up" by design, and ends at "down" or, should the run
# be cut short before "down", a minute after the last program has gone.
set -euo pipefail
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/checks.sh"
[ -n "${2:-}" ] || set -- usage
case $1 in
  up)
    wine_prefix_down "$2"
    rm -rf "$2"
    wine_prefix_serve "$2" 60
    passed "tests' prefix: $WINEPREFIX, its wineserver started"
    verdict
    ;;
  down)
    wine_prefix_down "$2"
    passed "tests' prefix: $2, its wineserver stopped"
    verdict
    ;;
  *)
    echo "usage: $0 up|down PREFIX" >&2
    exit 2
    ;;
esac
