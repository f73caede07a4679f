#!/usr/bin/env bash
# shellcheck disable=SC2317  # its checks run functions of its own through check
# The SDK is complete and stands alone, copied outside the clone:
#   check_sdk_complete.sh BUILD TESTS_SDK_DIR WORK VERSION OBJDUMP32 OBJDUMP64 WINDRES32 WINDRES64
# - its README's table names every file it ships, and each path it names is
#   there; it ships both toolchain files and the changelog;
# - every binary carries a version resource with the SDK's version and its
#   own file name;
# - the package's imported targets Kelvane::proxystub, Kelvane::surrogate and
#   Kelvane::kelvane name the shipped files, for a 32-bit and a 64-bit project;
# - the README's 32-bit and 64-bit compile lines build as written;
# - in a fresh 64-bit prefix, the README's commands register everything from
#   the SDK alone (the surrogate's /RegServer included), and the 32-bit and
#   the 64-bit kelvane.exe then count the demo domain.
set -euo pipefail
build=$1 here=$2 work=$3 version=$4 objdump32=$5 objdump64=$6 windres32=$7 windres64=$8
source "$here/../../scripts/wine-prefix.sh"
source "$here/../support/checks.sh"
rm -rf "$work"
mkdir -p "$work"


cmake --install "$build" --prefix "$work/installed" >/dev/null
outside=$(mktemp -d /tmp/kelvane-sdk-complete.XXXXXX)
on_exit rm -rf "$outside"
cp -a "$work/installed" "$outside/sdk"
sdk=$outside/sdk

# --- the README's table against the files
# The paths in the first column of the table that starts with "| Path |".
# shellcheck disable=SC2016  # the backticks are the README's, not the shell's
table_paths() {
  awk '/^\| Path \|/ { inside = 1; next } inside && !/^\|/ { exit } inside' "$sdk/README.md" |
    awk -F'|' 'NR > 1 { print $2 }' | grep -o '`[^`]*`' | tr -d '`'
}
table_paths >"$work/listed"
unlisted() {
  local file path covered left=""
  while IFS= read -r file; do
    covered=
    while IFS= read -r path; do
      if [ "$file" = "$path" ] || { [[ $path == */ ]] && [[ $file == "$path"* ]]; }; then covered=1; break; fi
    done <"$work/listed"
    [ -n "$covered" ] || left+=" $file"
  done < <(cd "$sdk" && find . -type f | sed 's|^\./||' | sort)
  [ -z "$left" ] || { echo "not in the README's table:$left"; return 1; }
}
listed_missing() {
  local path left=""
  while IFS= read -r path; do
    [ -e "$sdk/$path" ] || left+=" $path"
  done <"$work/listed"
  [ -z "$left" ] || { echo "named by the README but not shipped:$left"; return 1; }
}
check "the README's table lists paths" test -s "$work/listed"
check "every shipped file is in the README's table" unlisted
check "every path of the README's table is shipped" listed_missing
for file in cmake/i686-w64-mingw32.cmake cmake/x86_64-w64-mingw32.cmake CHANGELOG.md; do
  check "the SDK ships $file" test -f "$sdk/$file"
done
check "the changelog names this version" grep -qx "## $version" "$sdk/CHANGELOG.md"

# --- a version resource on every binary
IFS=. read -r major minor patch <<<"$version"
version_resource() {  # version_resource FILE WINDRES
  local file=$1 name type rc
  name=$(basename "$file")
  type=0x2
  [[ $name == *.exe ]] && type=0x1
  rc=$("$2" -i "$file" -J coff -O rc 2>&1 | tr -d '\r') || { echo "$name: $rc"; return 1; }
  grep -qx " FILEVERSION $major, $minor, $patch, 0" <<<"$rc" &&
    grep -qx " PRODUCTVERSION $major, $minor, $patch, 0" <<<"$rc" &&
    grep -qx " FILETYPE $type" <<<"$rc" &&
    grep -qxF "      VALUE \"FileVersion\", \"$version.0\"" <<<"$rc" &&
    grep -qxF "      VALUE \"ProductVersion\", \"$version.0\"" <<<"$rc" &&
    grep -qxF "      VALUE \"ProductName\", \"Kelvane\"" <<<"$rc" &&
    grep -qxF "      VALUE \"OriginalFilename\", \"$name\"" <<<"$rc" ||
    { echo "$name's version resource: $(grep -A30 VERSIONINFO <<<"$rc" | head -20)"; return 1; }
}
binaries=0
while IFS= read -r file; do
  windres=$windres32
  [[ $file == */bin/x64/* ]] && windres=$windres64
  check "the version resource of ${file#"$sdk"/}" version_resource "$file" "$windres"
  binaries=$((binaries + 1))
done < <(find "$sdk/bin" -type f \( -name '*.dll' -o -name '*.exe' \) | sort)
check "nine binaries are shipped" equals "$binaries" 9

# --- the imported targets, for a project of each bitness
mkdir -p "$outside/targets"
cat >"$outside/targets/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(targets LANGUAGES C)
find_package(Kelvane REQUIRED)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/targets.txt CONTENT
"$<TARGET_FILE:Kelvane::kelvane>
$<TARGET_FILE:Kelvane::proxystub>
$<TARGET_FILE:Kelvane::surrogate>
")
EOF
targets_of() {  # targets_of TOOLCHAIN FOLDER
  cmake -S "$outside/targets" -B "$outside/targets/$2" -DCMAKE_TOOLCHAIN_FILE="$sdk/cmake/$1" \
        -DCMAKE_PREFIX_PATH="$sdk" >"$work/targets-$2.log" 2>&1 || { cat "$work/targets-$2.log"; return 1; }
}
check "a 32-bit project finds the package" targets_of i686-w64-mingw32.cmake x86
check "a 64-bit project finds the package" targets_of x86_64-w64-mingw32.cmake x64
check "the 32-bit project's targets" equals "$(cat "$outside/targets/x86/targets.txt" 2>/dev/null)" \
  "$sdk/bin/kelvane.dll"$'\n'"$sdk/bin/kelvaneps.dll"$'\n'"$sdk/bin/kelvane-surrogate.exe"
check "the 64-bit project's targets" equals "$(cat "$outside/targets/x64/targets.txt" 2>/dev/null)" \
  "$sdk/bin/kelvane.dll"$'\n'"$sdk/bin/x64/kelvaneps.dll"$'\n'"$sdk/bin/kelvane-surrogate.exe"

# --- the README's blocks, as written
mkdir -p "$outside/hand"
cp "$here/client_project/main.cpp" "$outside/hand/main.cpp"
hand_built() {
  (cd "$outside/hand" && SDK=$sdk bash -euo pipefail -c "$(fenced_block "$sdk/README.md" sh 3)") &&
    "$objdump32" -f "$outside/hand/client32.exe" | grep -q 'file format pei-i386' &&
    "$objdump64" -f "$outside/hand/client64.exe" | grep -q 'file format pei-x86-64'
}
check "the README's 32-bit and 64-bit compile lines" hand_built

# The README's commands export WINEPREFIX under HOME: a fresh prefix there.
home=$work/home
wine_prefix_up "$home/kelvane-prefix"
unset TAVSIM_DATA TAVSIM_STORAGE
readme_commands() {  # readme_commands N: the Nth sh block's last line, which counts
  local out
  out=$(cd "$outside" && HOME=$home SDK=$sdk timeout 180 bash -euo pipefail -c "$(fenced_block "$sdk/README.md" sh "$1")" \
        </dev/null 2>&1 | tr -d '\r') || { echo "$out"; return 1; }
  equals "$(tail -n 1 <<<"$out")" 35
}
check "the README's first commands register the servers and count" readme_commands 1
check "the README's 64-bit commands register the hosting and count" readme_commands 4
for pid in $(wine_prefix_pids "$WINEPREFIX" 'kelvane-surrogate\.exe'); do kill "$pid" 2>/dev/null || true; done
wine_prefix_down "$WINEPREFIX"

[ "$checks_failed" = 0 ] && rm -rf "$work"
verdict
