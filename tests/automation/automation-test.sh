# shellcheck shell=bash
# Sourced by the automation tests: the tests' one kit of counted checks
# (tests/support/checks.sh), and the identifiers of automation/kelvaneauto.idl.
#
# automation_id NAME: the identifier that the IDL gives the library, class,
#   interface or dispinterface NAME, braced and upper case.
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
automation_id() {
  awk -v name="$1" '/uuid\(/ { id = $0 } ($1 == "library" || $1 == "coclass" || $1 == "interface" ||
       $1 == "dispinterface") && $2 == name { print id; exit }' \
    "$(dirname "${BASH_SOURCE[0]}")/../../automation/kelvaneauto.idl" |
    sed -E 's/.*uuid\(([^)]*)\).*/{\1}/' | tr '[:lower:]' '[:upper:]'
}
