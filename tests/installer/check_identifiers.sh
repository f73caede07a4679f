#!/usr/bin/env bash
# The installer's identifiers come from the build alone:
#   check_identifiers.sh SOURCE_DIR SCRATCH IDENTIFIERS
# - IDENTIFIERS (the build's identifiers.wxi) gives each library, class and
#   interface the GUID that its IDL file says, read here from the IDL itself;
# - no fragment under installer/ types a GUID that IDENTIFIERS defines (a
#   fragment that did would not follow the IDL), and the check finds one that
#   does;
# - MakeIdentifiers.cmake writes the exact file for a small set of inputs, and
#   stops, writing nothing, on each input it cannot read fully.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
src=$1 scratch=$2 identifiers=$3
rm -rf "$scratch"
mkdir -p "$scratch"

# defined NAME: the value that IDENTIFIERS gives NAME.
defined() {
  sed -n "s/^ *<?define $1 = \(.*\)?>\$/\1/p" "$identifiers"
}
# idl_guid FILE NAME: the braced upper-case uuid of the definition of NAME
# (a library, coclass, interface or dispinterface) in the IDL FILE.
idl_guid() {
  awk -v name="$2" '
    match($0, /uuid\([0-9A-Fa-f-]+\)/) { id = toupper(substr($0, RSTART + 5, RLENGTH - 6)) }
    ($1 == "library" || $1 == "coclass" || $1 == "interface" || $1 == "dispinterface") &&
        $2 == name && $0 !~ /;/ { print "{" id "}"; exit }' "$1"
}
while read -r variable idl name; do
  idl=$src/$idl
  expected=$(idl_guid "$idl" "$name")
  [ -n "$expected" ] || { fail "$name is not defined in $idl"; continue; }
  check "$variable" equals "$(defined "$variable")" "$expected"
done <<'EOF'
LIBID_KELVANELib interfaces/kelvane.idl KELVANELib
CLSID_Kelvane interfaces/kelvane.idl Kelvane
IID_IEnumTypeNames interfaces/kelvane.idl IEnumTypeNames
IID_IKelvane interfaces/kelvane.idl IKelvane
IID_ITavHelperBase interfaces/kelvane.idl ITavHelperBase
IID_ITavSubscribe interfaces/kelvane.idl ITavSubscribe
IID_ITavControllerObject interfaces/kelvane.idl ITavControllerObject
IID_ITavCommandService interfaces/kelvane.idl ITavCommandService
IID_ITavUrlBinder interfaces/kelvane.idl ITavUrlBinder
IID_ITavDomainObject interfaces/kelvane.idl ITavDomainObject
IID_ITavErrorSource interfaces/kelvane.idl ITavErrorSource
IID_ITavCallback interfaces/kelvane.idl ITavCallback
CLSID_TavControllerObject interfaces/kelvane.idl TavControllerObject
CLSID_TavUrlBinder interfaces/kelvane.idl TavUrlBinder
LIBID_KelvaneAutomation automation/kelvaneauto.idl KelvaneAutomation
IID_ITypeNames automation/kelvaneauto.idl ITypeNames
IID_IKelvaneDomain automation/kelvaneauto.idl IKelvaneDomain
DIID__IKelvaneDomainEvents automation/kelvaneauto.idl _IKelvaneDomainEvents
CLSID_KelvaneDomain automation/kelvaneauto.idl KelvaneDomain
EOF

# typed_guids FOLDER: "file: GUID" for each GUID of IDENTIFIERS that a
# fragment in FOLDER types, in any case.
typed_guids() {
  local guid
  sed -n 's/^ *<?define [A-Za-z0-9_]* = {\([0-9A-F-]*\)}?>$/\1/p' "$identifiers" | while read -r guid; do
    grep -il -- "$guid" "$1"/*.wxs "$1"/*.wxi | sed "s|^$1/||; s|\$|: $guid|" || true
  done
}
[ "$(sed -n 's/^ *<?define [A-Za-z0-9_]* = {\([0-9A-F-]*\)}?>$/\1/p' "$identifiers" | wc -l)" -ge 20 ] && pass ||
  fail "identifiers.wxi defines fewer than 20 GUIDs"
check "no fragment types a GUID of identifiers.wxi" equals "$(typed_guids "$src/installer")" ""
# The check finds a copy typed back, whatever its case.
mkdir "$scratch/fragments"
cp "$src"/installer/*.wxs "$src"/installer/*.wxi "$scratch/fragments/"
clsid=$(defined CLSID_Kelvane)
sed -i "0,/\$(var.CLSID_Kelvane)/s//$(tr 'A-F' 'a-f' <<<"$clsid")/" "$scratch/fragments/server.wxs"
check "a typed GUID is found" equals "$(typed_guids "$scratch/fragments")" "server.wxs: ${clsid:1:36}"

# The generator on inputs of its own: the exact file, or a refusal.
make_ids() {
  local dir=$1
  cmake -DOUTPUT="$dir/ids.wxi" "-DGUID_FILES=$dir/a_i.c|$dir/b_i.c" -DPROXY_FILE="$dir/p.c" \
        "-DPROXY_CLSID=$(cat "$dir/clsid")" -DCATEGORIES="$dir/Categories.h" \
        -P "$src/installer/MakeIdentifiers.cmake" >"$dir/log" 2>&1
}
good=$scratch/good
mkdir "$good"
cat >"$good/a_i.c" <<'EOF'
#define MIDL_DEFINE_GUID(type,name,l,w1,w2,b1,b2,b3,b4,b5,b6,b7,b8) \
MIDL_DEFINE_GUID(IID, IID_IOne, 0x0a0b0c0d, 0x0e0f, 0x0001, 0x02,0x03, 0x04,0x05,0x06,0x07,0x08,0x09);
MIDL_DEFINE_GUID(CLSID, CLSID_One, 0xffffffff, 0xabcd, 0x4ef0, 0x9a,0xbc, 0xde,0xf0,0x12,0x34,0x56,0x78);
EOF
cat >"$good/b_i.c" <<'EOF'
MIDL_DEFINE_GUID(IID, DIID__ITwoEvents, 0x1, 0x2, 0x3, 0x4,0x5, 0x6,0x7,0x8,0x9,0xa,0xb);
EOF
cat >"$good/p.c" <<'EOF'
static CINTERFACE_PROXY_VTABLE(12) _IOneProxyVtbl =
static CINTERFACE_PROXY_VTABLE(3) _ITwoProxyVtbl =
EOF
echo '{0xD07DB835,0x5F6A,0x4D93,{0x85,0x5A,0x3F,0xD8,0x8E,0x01,0xC0,0x1F}}' >"$good/clsid"
cat >"$good/Categories.h" <<'EOF'
inline constexpr GUID CATID_First = {
    0x659A9694, 0x159B, 0x46A7, {0x9B, 0x6A, 0xF0, 0x13, 0x6F, 0x7A, 0x8C, 0x6E}};
inline constexpr GUID CATID_Second = {0x2C8CA55, 0xBC46, 0x471C, {0x90, 0x55, 0x2, 0xE4, 0x34, 0xF9, 0xEB, 0x3A}};
EOF
if make_ids "$good"; then
  expected=$(cat <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<!-- Made by installer/MakeIdentifiers.cmake from widl's output, the proxy/stub
     class and the component categories' header: do not edit. -->
<Include>
  <?define IID_IOne = {0A0B0C0D-0E0F-0001-0203-040506070809}?>
  <?define CLSID_One = {FFFFFFFF-ABCD-4EF0-9ABC-DEF012345678}?>
  <?define DIID__ITwoEvents = {00000001-0002-0003-0405-060708090A0B}?>
  <?define NumMethods_IOne = 12?>
  <?define NumMethods_ITwo = 3?>
  <?define CLSID_KelvaneProxyStub = {D07DB835-5F6A-4D93-855A-3FD88E01C01F}?>
  <?define CATID_First = {659A9694-159B-46A7-9B6A-F0136F7A8C6E}?>
  <?define CATID_Second = {02C8CA55-BC46-471C-9055-02E434F9EB3A}?>
</Include>
EOF
)
  check "the generator's output" equals "$(cat "$good/ids.wxi")" "$expected"
else
  fail "the generator refused good inputs: $(cat "$good/log")"
fi

# Each bad input: a copy of the good ones with one file spoilt.
while IFS='|' read -r what file content; do
  bad=$scratch/bad-$file
  rm -rf "$bad"
  cp -r "$good" "$bad"
  rm -f "$bad/ids.wxi"
  printf '%b' "$content" >"$bad/$file"
  if make_ids "$bad"; then
    fail "the generator accepted $what"
  elif [ -e "$bad/ids.wxi" ]; then
    fail "the generator wrote a file for $what"
  else
    pass
  fi
done <<'EOF'
a GUID file without GUIDs|a_i.c|/* nothing */\n
a name given twice|b_i.c|MIDL_DEFINE_GUID(IID, IID_IOne, 0x1, 0x2, 0x3, 0x4,0x5, 0x6,0x7,0x8,0x9,0xa,0xb);\n
a GUID line it cannot read|b_i.c|MIDL_DEFINE_GUID(IID, IID_ITwo, 0x1, 0x2);\n
a field too wide|b_i.c|MIDL_DEFINE_GUID(IID, IID_ITwo, 0x1, 0x12345, 0x3, 0x4,0x5, 0x6,0x7,0x8,0x9,0xa,0xb);\n
a proxy file without tables|p.c|static const int none;\n
a proxy class of ten numbers|clsid|{0xD07DB835,0x5F6A,0x4D93,{0x85,0x5A,0x3F,0xD8,0x8E,0x01,0xC0}}\n
a header without categories|Categories.h|#pragma once\n
EOF
rm -rf "$scratch"
verdict
