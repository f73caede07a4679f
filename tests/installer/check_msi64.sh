#!/usr/bin/env bash
# shellcheck disable=SC2317  # its checks run functions of its own through check
# The x64 package for real, in a fresh 64-bit Wine prefix of its own, and the
# feature tree of both packages:
#   check_msi64.sh SOURCE_DIR SCRATCH MSI32 MSI64 BUILD -- BUILD_MSI64_ARGUMENTS...
# - both packages' Feature tables: the core cannot be absent, every other
#   feature lies under it and holds the core's components; the upgrade rows
#   migrate the features, and MigrateFeatureStates is sequenced;
# - ADDLOCAL=Tools or ADDLOCAL=OutOfProcess alone installs the core too;
# - the x64 package alone, with ADDLOCAL=ALL and nothing else done, serves
#   the 64-bit and the 32-bit kelvane.exe, a 64-bit and a 32-bit client, each
#   piece in its own folder and registry view;
# - it upgrades the 32-bit package and an older x64 package (one product
#   left), refuses a downgrade, and an upgrade without ADDLOCAL keeps the
#   features unless Wine's msiexec says that it lacks MigrateFeatureStates;
# - removed by the msiexec of the other bitness than the one that installed
#   it, either way round, it leaves the registry and drive C as they were.
# The scratch folder is removed when everything passed.
set -euo pipefail
src=$1 scratch=$2 msi32=$3 msi64=$4 build=$5
shift 5
[ "${1:-}" = -- ] && shift

rm -rf "$scratch"
mkdir -p "$scratch"
source "$src/scripts/wine-prefix.sh"
source "$src/scripts/idl-uuid.sh"
source "$src/tests/support/checks.sh"
source "$src/tests/installer/prefix-state.sh"
wine_prefix_up "$scratch/wineprefix"
unset TAVSIM_DATA TAVSIM_STORAGE


clsid=$(idl_uuid Kelvane)
proxy_clsid='{D07DB835-5F6A-4D93-855A-3FD88E01C01F}'
msiexec64=msiexec
msiexec32='C:\windows\syswow64\msiexec.exe'
dir32='C:\Program Files (x86)\Kelvane'
dir64='C:\Program Files\Kelvane'

# --- the built tables
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }
# The core feature (Kelvane) has no parent and the attribute "cannot be
# absent" (16); every other feature has Kelvane above it, and holds every
# component that Kelvane holds.
feature_tree_sound() {
  local msi=$1 feature parent core_components
  table "$msi" Feature >"$scratch/features"
  table "$msi" FeatureComponents >"$scratch/feature-components"
  awk -F'\t' '$1 == "Kelvane" && $2 == "" && int($8 / 16) % 2 == 1 { found = 1 } END { exit !found }' \
    "$scratch/features" || { echo "the core feature: $(grep '^Kelvane' "$scratch/features")"; return 1; }
  core_components=$(awk -F'\t' '$1 == "Kelvane" { print $2 }' "$scratch/feature-components" | sort)
  [ -n "$core_components" ] || { echo "the core feature holds no component"; return 1; }
  while IFS=$'\t' read -r feature parent _; do
    [ "$feature" = Kelvane ] && continue
    [ "$parent" = Kelvane ] || { echo "feature $feature lies under '$parent', not Kelvane"; return 1; }
    comm -23 <(echo "$core_components") \
         <(awk -F'\t' -v f="$feature" '$1 == f { print $2 }' "$scratch/feature-components" | sort) |
      grep -q . && { echo "feature $feature lacks some of the core's components"; return 1; }
  done <"$scratch/features"
  return 0
}
# Every upgrade row that finds older versions migrates their features
# (msidbUpgradeAttributesMigrateFeatures, 1), and the action that does it
# runs.
features_migrate() {
  table "$1" Upgrade | awk -F'\t' '$7 == "WIX_UPGRADE_DETECTED" { found = 1; if ($5 % 2 != 1) bad = 1 }
                                    END { exit !(found && !bad) }' &&
    table "$1" InstallExecuteSequence | grep -q '^MigrateFeatureStates'$'\t'
}
for msi in "$msi32" "$msi64"; do
  check "the feature tree of $(basename "$msi")" feature_tree_sound "$msi"
  check "the upgrade of $(basename "$msi") migrates the features" features_migrate "$msi"
done
check "the x64 package is one for x64" bash -c "msiinfo suminfo '$msi64' | grep -qx 'Template: x64;1033'"

# --- the state of the prefix, to compare with after each removal
# Both script hosts have run once already: on its first run one registers
# its own type library, which is none of the packages' doing.
printf '%s\r\n' 'WScript.Echo(1);' >"$scratch/warm.js"
for host in "wine cscript" "/usr/lib/wine/wine64 C:\\windows\\system32\\cscript.exe"; do
  read -r -a host_words <<<"$host"
  timeout 90 "${host_words[@]}" //nologo "$(winepath -w "$scratch/warm.js")" </dev/null >/dev/null 2>&1 || true
done
registry "$scratch" >"$scratch/registry.before"
files >"$scratch/files.before"
# as_before WHEN: the registry and drive C as they were at the start.
as_before() {
  local changes
  registry "$scratch" >"$scratch/registry.now"
  files >"$scratch/files.now"
  changes=$(state_changes "$scratch/registry.before" "$scratch/registry.now")
  [ -z "$changes" ] || { echo "$1: the registry changed: $changes" | head -c 3000; echo; return 1; }
  changes=$(state_changes "$scratch/files.before" "$scratch/files.now")
  [ -z "$changes" ] || { echo "$1: drive C changed: $changes"; return 1; }
}

# The installed products named Kelvane, as "VIEW KEY" lines: a 32-bit package
# is listed in the 32-bit view, the x64 one in the 64-bit view.
products() {
  local view
  for view in 32 64; do
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:"$view" 2>/dev/null |
      tr -d '\r' | awk -v view="$view" '/^HKEY/ { key = $0 } /DisplayName +REG_SZ +Kelvane$/ { print view " " key }'
  done | sort -u
}
one_product_of() {
  local product version
  product=$(products)
  [ -n "$product" ] && [ "$(wc -l <<<"$product")" -eq 1 ] || { echo "the products are: $product"; return 1; }
  version=$(wine reg query "${product#* }" /v DisplayVersion /reg:"${product%% *}" | tr -d '\r' |
            awk '/DisplayVersion/ { print $3 }')
  [ "$version" = "$1" ] || { echo "the product's version is '$version', not $1"; return 1; }
}
# value VIEW KEY NAME: a value under HKLM\Software\Classes as the view shows it.
value() {
  wine reg query "HKLM\\Software\\Classes\\$2" /v "$3" /reg:"$1" 2>/dev/null | tr -d '\r' |
    sed -nE "s/^ +$3 +REG_SZ +//p"
}
default_value() {
  wine reg query "HKLM\\Software\\Classes\\$2" /ve /reg:"$1" 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ +\(Default\) +REG_SZ +//p'
}
installed() { [ -f "$(winepath -u "$1")" ] || { echo "no $1"; return 1; }; }
absent() { [ ! -e "$(winepath -u "$1")" ] || { echo "$1 is there"; return 1; }; }
# counts PROGRAM OPTIONS...: kelvane.exe prints the demo domain Axes' count, 35.
counts() {
  local program=$1 out
  shift
  out=$(timeout 90 wine "$program" count /demo/CONFIG/Axes "$@" </dev/null 2>&1 | tr -d '\r') ||
    { echo "$program $*: $out"; return 1; }
  equals "$out" 35
}
count_types_works() {
  local out
  out=$(timeout 90 wine "$build/examples/count_types.exe" /demo/CONFIG/Axes </dev/null 2>&1 | tr -d '\r') || true
  equals "$out" "/demo/CONFIG/Axes holds 35 configuration types."
}
remote64_works() {
  local out
  out=$(timeout 120 wine "$build/x64/kelvane_remote64.exe" </dev/null 2>&1 | tr -d '\r') ||
    { echo "$out" | grep -v '^ok '; return 1; }
}
# A script host of either bitness counts the demo domain through
# Kelvane.Automation: a 64-bit one runs the 64-bit kelvaneauto.dll, which
# reaches Kelvane in the surrogate.
script_counts() {
  local out
  printf '%s\r\n' 'var d = new ActiveXObject("Kelvane.Automation");' 'd.Init("/demo/CONFIG/Axes");' \
    'WScript.Echo(d.Count);' >"$scratch/count.js"
  out=$(timeout 90 "$@" //nologo "$(winepath -w "$scratch/count.js")" </dev/null 2>&1 | tr -d '\r') ||
    { echo "$*: $out"; return 1; }
  equals "$out" 35
}
# Whatever surrogate is still serving ends before a removal.
end_surrogates() {
  local pid
  for pid in $(wine_prefix_pids "$WINEPREFIX" 'kelvane-surrogate\.exe'); do kill "$pid" 2>/dev/null || true; done
}
install() {  # install MSIEXEC MSI ARGS...
  local msiexec=$1 msi=$2
  shift 2
  wine "$msiexec" /i "$(winepath -w "$msi")" /qn "$@"
}
remove() {  # remove MSIEXEC MSI
  end_surrogates
  wine "$1" /x "$(winepath -w "$2")" /qn
}

# More versions of the x64 package, from the same binaries.
IFS=. read -r major minor patch < <(sed -n 's/.*kelvane-\([0-9.]*\)-x64\.msi$/\1/p' <<<"$msi64")
next=$major.$minor.$((patch + 1))
after=$major.$minor.$((patch + 2))
for version in "$next" "$after"; do
  cmake -DOUTPUT="$scratch/kelvane-$version-x64.msi" -DVERSION="$version" -DSTAGE="$scratch/stage" "$@" \
        -P "$src/installer/BuildMsi.cmake" >/dev/null
done
check "the x64 packages $next and $after are built" test -f "$scratch/kelvane-$after-x64.msi"

# --- the x64 package alone: every client works, each piece in its place
check "msiexec /i of the x64 package" install "$msiexec64" "$msi64" ADDLOCAL=ALL
check "the 32-bit kelvane.dll in Program Files (x86)" installed "$dir32\\kelvane.dll"
check "the 64-bit proxy/stub in Program Files" installed "$dir64\\kelvaneps.dll"
check "kelvane.dll registered in the 32-bit view" \
  equals "$(default_value 32 "CLSID\\$clsid\\InprocServer32")" "$dir32\\kelvane.dll"
check "no in-process server in the 64-bit view" equals "$(default_value 64 "CLSID\\$clsid\\InprocServer32")" ""
check "the 32-bit proxy/stub in the 32-bit view" \
  equals "$(default_value 32 "CLSID\\$proxy_clsid\\InProcServer32")" "$dir32\\kelvaneps.dll"
check "the 64-bit proxy/stub in the 64-bit view" \
  equals "$(default_value 64 "CLSID\\$proxy_clsid\\InProcServer32")" "$dir64\\kelvaneps.dll"
for view in 32 64; do
  check "the class's AppID in the $view-bit view" equals "$(value $view "CLSID\\$clsid" AppID)" "$clsid"
done
check "the surrogate named by the AppID" \
  equals "$(value 64 "AppID\\$clsid" DllSurrogate)" "$dir32\\kelvane-surrogate.exe"
check "the 64-bit kelvane.exe" counts "$dir64\\kelvane.exe"
check "the 32-bit kelvane.exe" counts "$dir32\\kelvane.exe"
check "the 32-bit kelvane.exe out of process" counts "$dir32\\kelvane.exe" --out-of-process
check "a 64-bit client" remote64_works
check "a 32-bit client" count_types_works
check "a 32-bit script through Kelvane.Automation" script_counts wine cscript
check "a 64-bit script through Kelvane.Automation" script_counts /usr/lib/wine/wine64 'C:\windows\system32\cscript.exe'
check "one product after the install" one_product_of "$major.$minor.$patch"
check "removed by the 32-bit msiexec" remove "$msiexec32" "$msi64"
check "nothing left after installing with the 64-bit msiexec and removing with the 32-bit one" \
  as_before "64-bit install, 32-bit removal"

# --- the other way round, and the optional features alone bring the core
check "msiexec /i of the x64 package by the 32-bit msiexec, Tools alone" \
  install "$msiexec32" "$msi64" ADDLOCAL=Tools
check "Tools alone installs kelvane.dll" installed "$dir32\\kelvane.dll"
check "Tools alone: the 64-bit kelvane.exe" counts "$dir64\\kelvane.exe"
check "removed by the 64-bit msiexec" remove "$msiexec64" "$msi64"
check "nothing left after installing with the 32-bit msiexec and removing with the 64-bit one" \
  as_before "32-bit install, 64-bit removal"
for msi in "$msi32" "$msi64"; do
  check "OutOfProcess alone from $(basename "$msi")" install "$msiexec64" "$msi" ADDLOCAL=OutOfProcess
  check "OutOfProcess alone installs kelvane.dll" installed "$dir32\\kelvane.dll"
  check "OutOfProcess alone installs the surrogate" installed "$dir32\\kelvane-surrogate.exe"
  check "OutOfProcess alone installs no tools" absent "$dir32\\kelvane.exe"
  check "removing OutOfProcess alone" remove "$msiexec64" "$msi"
  check "nothing left after OutOfProcess alone from $(basename "$msi")" as_before "OutOfProcess alone"
done

# --- upgrades: the 32-bit package, then newer x64 ones; a downgrade refused
check "the 32-bit package first" install "$msiexec64" "$msi32" ADDLOCAL=ALL
check "the x64 package $next over the 32-bit one" install "$msiexec64" "$scratch/kelvane-$next-x64.msi" ADDLOCAL=ALL
check "one product after upgrading the 32-bit package" one_product_of "$next"
check "after the upgrade, the 64-bit kelvane.exe" counts "$dir64\\kelvane.exe"
# On Windows the upgrade keeps the features that were installed; Wine 8's
# msiexec has no MigrateFeatureStates, and says so: then only the core
# stays, and ADDLOCAL on the upgrade is what keeps them.
upgrade_logged() { WINEDEBUG=-all,warn+msi install "$msiexec64" "$1" 2>"$scratch/upgrade.log"; }
check "the x64 package $after over $next, without ADDLOCAL" upgrade_logged "$scratch/kelvane-$after-x64.msi"
check "one product after the upgrade to $after" one_product_of "$after"
if [ -f "$(winepath -u "$dir64\\kelvane.exe")" ]; then
  check "the upgrade kept Tools" counts "$dir64\\kelvane.exe"
else
  check "the features went only as Wine lacks MigrateFeatureStates" \
    grep -q 'unhandled msi action L"MigrateFeatureStates"' "$scratch/upgrade.log"
fi
check "kelvane.dll stays over the upgrade" installed "$dir32\\kelvane.dll"
check "the upgrade with ADDLOCAL=ALL brings the features back" \
  install "$msiexec64" "$scratch/kelvane-$after-x64.msi" ADDLOCAL=ALL
check "the 64-bit kelvane.exe after the upgrade" counts "$dir64\\kelvane.exe"
# msiexec ends with 1603 for a refused downgrade; Wine's exit code keeps its low byte.
status=0
install "$msiexec64" "$msi64" ADDLOCAL=ALL || status=$?
check "a downgrade is refused" equals "$status" 67
check "after the refused downgrade, one product of $after" one_product_of "$after"
check "removing the upgraded product" remove "$msiexec64" "$scratch/kelvane-$after-x64.msi"
check "nothing left after the upgrades and the removal" as_before "after the upgrades"

wine_prefix_down "$WINEPREFIX"
[ "$checks_failed" = 0 ] && rm -rf "$scratch"
verdict
