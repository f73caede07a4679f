#!/usr/bin/env bash
# The MSI package for real, in a fresh Wine prefix of its own:
#   check_msi.sh SOURCE_DIR SCRATCH MSI KELVANE_DLL TAVSIM_DLL -- BUILD_MSI_ARGUMENTS...
# - msiexec /i ... /qn exits 0; the installed client creates Kelvane by its
#   ProgID and gets the demo type count through the installed simulator;
# - the installed surrogate hosts Kelvane for another process;
# - reg query shows exactly the keys of expected-keys.txt, per machine;
# - version N+1 (built here from the same binaries) installs over N and
#   leaves one product, which works; N over N+1 is refused;
# - msiexec /x exits 0 and leaves the registry and drive C as they were;
# - without ADDLOCAL, the package installs kelvane.dll, the proxy/stub DLL
#   and their keys alone;
# - the install runs none of our code: a kelvane.dll that is no DLL installs;
# - regsvr32 of the same DLLs, and the surrogate's /RegServer, write exactly
#   the keys the package writes.
# The scratch folder is removed when everything passed.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
src=$1 scratch=$2 msi=$3 kelvane_dll=$4 kelvaneps_dll=$5 tavsim_dll=$6 surrogate_exe=$7
shift 7
[ "${1:-}" = -- ] && shift
expected_keys=$(dirname "$0")/expected-keys.txt

rm -rf "$scratch"
mkdir -p "$scratch"
source "$src/scripts/wine-prefix.sh"
source "$src/scripts/idl-uuid.sh"
source "$src/tests/installer/prefix-state.sh"
wine_prefix_up "$scratch/wineprefix"
unset TAVSIM_DATA
export TAVSIM_STORAGE
mkdir -p "$scratch/storage"
TAVSIM_STORAGE=$(winepath -w "$scratch/storage")

clsid=$(idl_uuid Kelvane)
# The component categories and the proxy/stub class are not in the IDL.
roots=('HKCR\Kelvane.Kelvane.1' 'HKCR\Kelvane.Kelvane' "HKCR\\CLSID\\$clsid"
       "HKCR\\TypeLib\\$(idl_uuid KELVANELib)"
       'HKCR\Component Categories\{659A9694-159B-46A7-9B6A-F0136F7A8C6E}'
       'HKCR\Component Categories\{02C8CA55-BC46-471C-9055-02E434F9EB3A}'
       'HKCR\CLSID\{D07DB835-5F6A-4D93-855A-3FD88E01C01F}' "HKCR\\AppID\\$clsid")
for name in IEnumTypeNames IKelvane ITavHelperBase ITavSubscribe ITavControllerObject ITavCommandService \
            ITavUrlBinder ITavDomainObject ITavErrorSource ITavCallback; do
  roots+=("HKCR\\Interface\\$(idl_uuid "$name")")
done
roots+=("HKCR\\CLSID\\$(idl_uuid TavControllerObject)" "HKCR\\CLSID\\$(idl_uuid TavUrlBinder)")

# Every key under the roots, as a 32-bit program sees them (Wine's reg prints
# its "reg: Unable to find" on stdout), with the folder DIR written <DIR> (and
# a folder's trailing backslash, which the installer writes and regsvr32 does
# not, dropped).
keys() {
  local dir=$1 root
  for root in "${roots[@]}"; do
    wine reg query "$root" /s /reg:32 2>/dev/null || true
  done | tr -d '\r' | grep -v -e '^$' -e '^reg: ' |
    KEYS_DIR=$dir awk '{ dir = ENVIRON["KEYS_DIR"]
                         while ((i = index($0, dir)) > 0) $0 = substr($0, 1, i - 1) "<DIR>" substr($0, i + length(dir))
                         print }' |
    sed 's/<DIR>\\$/<DIR>/'
}
# The folder of the installed kelvane.dll, from its registration.
installed_dir() {
  wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve /reg:32 | tr -d '\r' |
    sed -n 's/^ *(Default) *REG_SZ *\(.*\)\\kelvane\.dll$/\1/p'
}
# The demo controller's type count through the installed client.
count_axes() {
  local out
  out=$(wine "$(installed_dir)\\kelvane.exe" count /demo/CONFIG/Axes | tr -d '\r') && pass ||
    die "the installed kelvane.exe failed: $out"
  [ "$out" = 35 ] && pass || die "the installed kelvane.exe counted '$out' types in Axes, expected 35"
}
# The expected keys of the feature that is always installed: without the
# simulator's classes and the hosting out of process.
kelvane_keys() {
  awk '/^HKEY/ { optional = /AF7C9B53|9E8DBC20|\\AppID\\/ } !optional && !/^ +AppID +REG_SZ/' "$expected_keys"
}
products() {
  local view
  for view in 32 64; do
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:$view 2>/dev/null
  done | tr -d '\r' | awk '/^HKEY/ { key = $0 } /DisplayName +REG_SZ +Kelvane$/ { print key }' | sort -u
}

registry "$scratch" >"$scratch/registry.before"
files >"$scratch/files.before"

# Install N with the optional feature, and use it.
wine msiexec /i "$(winepath -w "$msi")" /qn ADDLOCAL=ALL && pass || die "msiexec /i exited with $?"
dir=$(installed_dir)
[ -n "$dir" ] && pass || die "no InprocServer32 path after the install"
wine reg query "HKLM\\Software\\Classes\\CLSID\\$clsid" /reg:32 >/dev/null 2>&1 && pass ||
  die "the class is not registered for the machine"
if wine reg query "HKCU\\Software\\Classes\\CLSID\\$clsid" >/dev/null 2>&1; then
  die "the class is registered for the user"
fi
count_axes
# The opt-in hosting: the installed surrogate serves the same count to
# another process, and ends when its last object is gone.
out=$(timeout 60 wine "$dir\\kelvane.exe" count /demo/CONFIG/Axes --out-of-process | tr -d '\r') && pass ||
  die "the installed surrogate failed: $out"
[ "$out" = 35 ] && pass || die "the installed surrogate counted '$out' types in Axes, expected 35"
keys "$dir" >"$scratch/keys.msi"
diff -u "$expected_keys" "$scratch/keys.msi" && pass || die "the installed keys are not the expected ones"
[ "$(products | wc -l)" -eq 1 ] && pass || die "after one install, the products are: $(products)"

# N+1 over N: a major upgrade leaves one product, and it works.
IFS=. read -r major minor patch < <(sed -n 's/.*kelvane-\([0-9.]*\)\.msi$/\1/p' <<<"$msi")
next=$major.$minor.$((patch + 1))
cmake -DOUTPUT="$scratch/kelvane-$next.msi" -DVERSION="$next" -DSTAGE="$scratch/stage" "$@" \
      -P "$src/installer/BuildMsi.cmake" >/dev/null && pass || die "building version $next failed"
wine msiexec /i "$(winepath -w "$scratch/kelvane-$next.msi")" /qn ADDLOCAL=ALL && pass ||
  die "msiexec /i of version $next exited with $?"
product=$(products)
[ "$(wc -l <<<"$product")" -eq 1 ] && pass || die "after the upgrade, the products are: $product"
version=$(wine reg query "$product" /v DisplayVersion | tr -d '\r' | awk '/DisplayVersion/ { print $3 }')
[ "$version" = "$next" ] && pass || die "after the upgrade, the product's version is '$version', not $next"
count_axes
keys "$dir" | diff -u "$expected_keys" - && pass || die "after the upgrade, the keys are not the expected ones"

# N over N+1 is refused, and N+1 stays as it was.
if wine msiexec /i "$(winepath -w "$msi")" /qn ADDLOCAL=ALL; then
  die "version N installed over N+1"
fi
[ "$(products)" = "$product" ] && pass || die "after the refused downgrade, the products are: $(products)"
count_axes

# Uninstall: everything as it was.
wine msiexec /x "$(winepath -w "$scratch/kelvane-$next.msi")" /qn && pass || die "msiexec /x exited with $?"
[ -z "$(keys "$dir")" ] && pass || die "keys left after the uninstall: $(keys "$dir")"
registry "$scratch" >"$scratch/registry.after"
files >"$scratch/files.after"
changes=$(state_changes "$scratch/registry.before" "$scratch/registry.after")
[ -z "$changes" ] && pass || die "the uninstall changed the registry: $changes"
changes=$(state_changes "$scratch/files.before" "$scratch/files.after")
[ -z "$changes" ] && pass || die "the uninstall changed drive C: $changes"

# The optional feature is off unless asked for.
wine msiexec /i "$(winepath -w "$msi")" /qn && pass || die "msiexec /i without ADDLOCAL exited with $?"
[ "$(installed_dir)" = "$dir" ] && pass || die "without ADDLOCAL, kelvane.dll is not where it was"
installed=$(cd "$(winepath -u "$dir")" && find . | sort | xargs)
[ "$installed" = ". ./kelvane.dll ./kelvaneps.dll" ] && pass || die "without ADDLOCAL, the package installed: $installed"
keys "$dir" | diff -u <(kelvane_keys) - && pass ||
  die "without ADDLOCAL, the keys are not Kelvane's alone"
wine msiexec /x "$(winepath -w "$msi")" /qn && pass || die "msiexec /x of kelvane.dll alone exited with $?"
[ -z "$(keys "$dir")" ] && pass || die "keys left after removing kelvane.dll alone: $(keys "$dir")"

# The install never runs our code: a package whose kelvane.dll is no DLL at
# all installs and registers all the same.
printf 'not a DLL\n' >"$scratch/kelvane.dll"
arguments=()
for argument in "$@"; do
  if [[ $argument == -DBINARIES=* ]]; then
    sed "s|.*/kelvane\.dll\$|$scratch/kelvane.dll|" "${argument#-DBINARIES=}" >"$scratch/binaries.txt"
    argument=-DBINARIES=$scratch/binaries.txt
  fi
  arguments+=("$argument")
done
grep -q -x -F "$scratch/kelvane.dll" "$scratch/binaries.txt" && pass || die "the package's binaries name no kelvane.dll"
cmake -DOUTPUT="$scratch/no-dll.msi" -DVERSION="$next" -DSTAGE="$scratch/stage" "${arguments[@]}" \
      -P "$src/installer/BuildMsi.cmake" >/dev/null && pass || die "building the package without a DLL failed"
wine msiexec /i "$(winepath -w "$scratch/no-dll.msi")" /qn && pass || die "msiexec /i of a package without a DLL exited with $?"
keys "$dir" | diff -u <(kelvane_keys) - && pass ||
  die "the package without a DLL registered other keys"
wine msiexec /x "$(winepath -w "$scratch/no-dll.msi")" /qn && pass || die "msiexec /x of a package without a DLL exited with $?"

# The same DLLs registered by their own code write the same keys.
mkdir -p "$scratch/registered"
cp "$kelvane_dll" "$kelvaneps_dll" "$tavsim_dll" "$surrogate_exe" "$scratch/registered/"
for dll in kelvane.dll kelvaneps.dll tavsim.dll; do
  wine regsvr32 /s "$(winepath -w "$scratch/registered/$dll")" && pass || die "regsvr32 $dll"
done
# The hosting as the surrogate's own registration writes it.
wine "$(winepath -w "$scratch/registered/kelvane-surrogate.exe")" /RegServer && pass || die "kelvane-surrogate.exe /RegServer"
keys "$(winepath -w "$scratch/registered")" >"$scratch/keys.regsvr32"
wine "$(winepath -w "$scratch/registered/kelvane-surrogate.exe")" /UnregServer && pass || die "kelvane-surrogate.exe /UnregServer"
for dll in kelvane.dll kelvaneps.dll tavsim.dll; do
  wine regsvr32 /u /s "$(winepath -w "$scratch/registered/$dll")" && pass || die "regsvr32 /u $dll"
done
diff -u "$scratch/keys.regsvr32" "$scratch/keys.msi" && pass ||
  die "the package writes other keys than the DLLs' own registration"

wine_prefix_down "$WINEPREFIX"
rm -rf "$scratch"
passed "msi: installed, used, upgraded to $next and removed without a trace"
verdict
