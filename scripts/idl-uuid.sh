# shellcheck shell=bash
# idl_uuid NAME: the identifier that interfaces/kelvane.idl gives the library,
# class or interface NAME, braced and upper case as the registry holds it.
# Fails when the file defines no such name.
idl_uuid() {
  local idl
  idl="$(dirname "${BASH_SOURCE[0]}")/../interfaces/kelvane.idl"
  awk -v name="$1" '
    match($0, /uuid\([0-9A-Fa-f-]+\)/) { id = toupper(substr($0, RSTART + 5, RLENGTH - 6)) }
    # A definition, not a forward declaration or a coclass member.
    ($1 == "library" || $1 == "coclass" || $1 == "interface") && $2 == name && $0 !~ /;/ {
      if (id == "") exit 1
      print "{" id "}"
      found = 1
      exit
    }
    END { exit found ? 0 : 1 }' "$idl"
}
