# Sourced by the project's scripts: the one way they set up Wine.
# shellcheck shell=bash
#
# Every prefix under a build tree is a copy of that tree's one template,
# BUILD/wine-template: made once by wineboot, with the debug information of
# Wine's program images stripped (Wine loads its own builtin DLLs; the copies
# in the prefix only mark them). A copy shares the template's program images
# through hard links and has its own copy of everything else, above all the
# registry hives, which Wine rewrites in place when a file has several links.
# So a copy costs a few MB and well under a second, and what one test writes
# stays in its own prefix. Nothing but wineboot ever writes a program image,
# and wineboot only updates a prefix made for another Wine: a template older
# than the installed Wine is made again, and so is every copy of an older
# template, so no update ever runs in a copy.
#
# wine_prefix_make PREFIX: makes PREFIX a Wine prefix if it is not one of the
#   installed Wine yet; the copy of its build tree's template if PREFIX lies in
#   one (the nearest folder above it that holds a CMakeCache.txt, or the
#   template that KELVANE_WINE_TEMPLATE names), else a prefix of its own.
# wine_prefix_up PREFIX: that, then exports WINEPREFIX and WINEDEBUG, starts one
#   persistent wineserver for the caller's run (stopped when the caller exits,
#   unless one was running already) and Wine's background services. Both are
#   started detached from the caller's output: started by a test program
#   instead, they would hold its pipes open until the end of the run.
# wine_prefix_serve PREFIX [SECONDS]: the same, for a server that outlives the
#   caller: it keeps running SECONDS after its last program ends (forever
#   without SECONDS), or until wine_prefix_down stops it.
# wine_prefix_down PREFIX: stops the wineserver of PREFIX and all its programs.
# wine_prefix_pids PREFIX PATTERN: the ids of the processes that run in PREFIX
#   and whose command line matches PATTERN, as pgrep -f reads it.
# wine_prefix_surrogate_ended PREFIX: true once no surrogate (dllhost.exe or
#   kelvane-surrogate.exe) runs in PREFIX, as happens by itself soon after its
#   last client has gone; false if one still runs after 20 s.
# wine_template_make TEMPLATE: makes TEMPLATE, the template itself.
# on_exit COMMAND [ARG...]: runs COMMAND ARG... (the words as given now) when
#   the caller's shell exits, at its end, by exit, by a failure under set -e
#   or by a signal such as TERM or HUP (not KILL): the commands given last run
#   first, each whatever the others do, and the exit status stays as it was.
#   A script that sources this file uses it instead of a trap on EXIT of its
#   own, which would replace the one that runs them.
#
# Every step that could hang (wineboot, a wineserver that waits) is bounded.
#
# A template also starts no debugger for a program that crashes: Wine would
# start winedbg, which takes about a second, prints its backtrace and can
# leave the caller an exit status of 0. Without one, an unhandled exception
# ends the program at once, with the exception's code as its status. The
# recipe names what a template holds besides wineboot's work: a template, and
# every copy, of another recipe is made again.
wine_template_recipe="no-debugger-1"

wine_prefix_timeout=${KELVANE_WINE_TIMEOUT:-300}

# The stamp that Wine compares to decide that a prefix needs its update.
wine_prefix_expected_stamp() {
  local inf
  for inf in /usr/share/wine/wine.inf /usr/local/share/wine/wine.inf; do
    [ -f "$inf" ] && { stat -c %Y "$inf"; return; }
  done
  echo unknown
}

# wine_prefix_current DIR: DIR is a whole prefix made for the installed Wine.
wine_prefix_current() {
  [ -f "$1/system.reg" ] && [ -f "$1/.update-timestamp" ] || return 1
  local expected
  expected=$(wine_prefix_expected_stamp)
  # Wine writes the stamp with a CR LF.
  [ "$expected" = unknown ] || [ "$(tr -d '\r\n' <"$1/.update-timestamp")" = "$expected" ]
}

# wine_prefix_boot DIR: a new prefix in DIR, by wineboot, its server gone.
wine_prefix_boot() {
  mkdir -p "$1"
  WINEPREFIX=$1 WINEDEBUG=-all timeout "$wine_prefix_timeout" wineboot -i </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$1 timeout "$wine_prefix_timeout" wineserver -w || true
}

# Files that stay shared: the program images and read-only data that wineboot
# installs into the Windows folder and Program Files.
wine_prefix_shared='.*/drive_c/\(windows\|Program Files[^/]*\)/.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|vxd\|com\|tlb\|nls\|ds\|msstyles\)'

wine_template_make() {
  local template=$1
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    wine_prefix_current "$template" && wine_prefix_same_recipe "$template" && exit 0
    rm -rf "$template" "$template.part"
    wine_prefix_boot "$template.part"
    wine_prefix_current "$template.part" || { echo "wine-prefix: wineboot made no prefix in $template.part" >&2; exit 1; }
    # Debug information of the program images, which no test reads: two thirds of the prefix.
    local arch dir
    for arch in x86_64:system32 i686:syswow64; do
      dir=$template.part/drive_c/windows/${arch#*:}
      [ -d "$dir" ] || continue
      find "$dir" -type f \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \) -print0 |
        xargs -0 -r -n 64 -P "$(nproc)" "${arch%%:*}-w64-mingw32-strip" --strip-debug 2>/dev/null || true
    done
    wine_prefix_no_debugger "$template.part"
    echo "$wine_template_recipe" >"$template.part/.kelvane-recipe"
    mv -T "$template.part" "$template"
  ) 9>"$template.lock"
}

# wine_prefix_same_recipe DIR: DIR was made by this recipe of the template.
wine_prefix_same_recipe() {
  [ "$(cat "$1/.kelvane-recipe" 2>/dev/null)" = "$wine_template_recipe" ]
}

# wine_prefix_no_debugger DIR: no debugger for a crash, in both registry
# views (a 64-bit prefix keeps one for each bitness), the server gone after.
wine_prefix_no_debugger() {
  local view key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  for view in 32 64; do
    WINEPREFIX=$1 WINEDEBUG=-all timeout "$wine_prefix_timeout" \
      wine reg add "$key" /v Debugger /d "" /f "/reg:$view" </dev/null >/dev/null 2>&1 || true
  done
  WINEPREFIX=$1 timeout "$wine_prefix_timeout" wineserver -w || true
}

# The build tree's template for PREFIX, or nothing if PREFIX lies in none.
wine_prefix_template_of() {
  if [ -n "${KELVANE_WINE_TEMPLATE:-}" ]; then
    echo "$KELVANE_WINE_TEMPLATE"
    return
  fi
  local dir
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ]; do
    [ -f "$dir/CMakeCache.txt" ] && { echo "$dir/wine-template"; return; }
    dir=$(dirname "$dir")
  done
}

# wine_prefix_copy TEMPLATE PREFIX: PREFIX as a new copy of TEMPLATE.
wine_prefix_copy() {
  local template=$1 prefix=$2 part=$2.part.$$ file
  rm -rf "$part"
  cp -al "$template" "$part"
  while IFS= read -r -d '' file; do
    cp -p --remove-destination "$template/${file#"$part"/}" "$file"
  done < <(find "$part" -type f ! -iregex "$wine_prefix_shared" -print0)
  # Another caller may have made the same prefix meanwhile: then theirs stays.
  mv -T "$part" "$prefix" 2>/dev/null || rm -rf "$part"
}

wine_prefix_make() {
  local prefix=$1 template
  mkdir -p "$(dirname "$prefix")"
  template=$(wine_prefix_template_of "$prefix")
  if [ -z "$template" ]; then
    wine_prefix_current "$prefix" || wine_prefix_boot "$prefix"
    return
  fi
  wine_template_make "$template"
  if [ -d "$prefix" ] && ! { wine_prefix_current "$prefix" && wine_prefix_same_recipe "$prefix" &&
       cmp -s "$prefix/.update-timestamp" "$template/.update-timestamp"; }; then
    # Older than the template, or not whole: made again, its server stopped first.
    WINEPREFIX=$prefix timeout 30 wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
  [ -d "$prefix" ] || wine_prefix_copy "$template" "$prefix"
}

# on_exit_commands holds the clean-ups in the order given, on_exit_shell the
# shell they belong to: a subshell starts with its parent's list but without
# its trap, so it begins a list of its own.
on_exit() {
  if [ "${on_exit_shell:-}" != "$BASHPID" ]; then
    on_exit_commands=()
    on_exit_shell=$BASHPID
    trap on_exit_run EXIT
  fi
  on_exit_commands+=("$(printf '%q ' "$@")")
}

# The one EXIT trap. Each command runs in a subshell, so that neither its
# failure nor an exit of its own skips the rest; as nothing here fails (under
# set -e that would exit with its status), the caller's exit status stays.
on_exit_run() {
  local i
  for ((i = ${#on_exit_commands[@]} - 1; i >= 0; i--)); do
    (eval "${on_exit_commands[i]}") || true
  done
}

wine_prefix_down() {
  WINEPREFIX=$1 timeout 30 wineserver -k 2>/dev/null || true
}

wine_prefix_pids() {
  local pid
  for pid in $(pgrep -f "$2" || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$1" && echo "$pid"
  done
  return 0
}

wine_prefix_surrogate_ended() {
  local _
  for _ in $(seq 200); do
    [ -z "$(wine_prefix_pids "$1" 'dllhost\.exe|kelvane-surrogate\.exe')" ] && return 0
    sleep 0.1
  done
  return 1
}

# wine_prefix_server PREFIX [SECONDS]: PREFIX made, exported with WINEDEBUG,
# and its persistent wineserver started; false if one was running already.
wine_prefix_server() {
  wine_prefix_make "$1"
  export WINEPREFIX WINEDEBUG=-all
  WINEPREFIX=$(cd "$1" && pwd)
  wineserver "-p${2:-}" </dev/null >/dev/null 2>&1
}

# Wine's background services, started once so that no program waits for them.
wine_prefix_services() {
  timeout "$wine_prefix_timeout" wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_prefix_up() {
  if wine_prefix_server "$1"; then
    on_exit wine_prefix_down "$WINEPREFIX"
  fi
  wine_prefix_services
}

wine_prefix_serve() {
  wine_prefix_server "$1" "${2:-}" || true
  wine_prefix_services
}
