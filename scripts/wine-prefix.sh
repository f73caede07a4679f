# Sourced by the project's scripts: the one way they set up Wine.
#
# wine_prefix_make PREFIX: makes PREFIX a Wine prefix if it is not one yet.
# wine_prefix_up PREFIX: that, then exports WINEPREFIX and WINEDEBUG, starts one
#   persistent wineserver for the caller's run (stopped when the caller exits,
#   unless one was running already) and Wine's background services. Both are
#   started detached from the caller's output: started by a test program
#   instead, they would hold its pipes open until the end of the run.

wine_prefix_make() {
  mkdir -p "$1"
  if [ ! -f "$1/system.reg" ]; then
    WINEPREFIX=$1 WINEDEBUG=-all wineboot -i </dev/null >/dev/null 2>&1 || true
    WINEPREFIX=$1 wineserver -w || true
  fi
}

wine_prefix_up() {
  wine_prefix_make "$1"
  export WINEPREFIX WINEDEBUG=-all
  WINEPREFIX=$(cd "$1" && pwd)
  if wineserver -p </dev/null >/dev/null 2>&1; then
    trap 'wineserver -k 2>/dev/null || true' EXIT
  fi
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
