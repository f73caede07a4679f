# shellcheck shell=bash
# Sourced by the automation tests: their own checks, counted for the closing
# line "N passed, M failed", and the identifiers of automation/kelvaneauto.idl.
#
# check WHAT COMMAND...: one check, passed when COMMAND succeeds.
# finish: the closing line, then the exit status of the verdict.
# automation_id NAME: the identifier that the IDL gives the library, class,
#   interface or dispinterface NAME, braced and upper case.
passed=0 failed=0
check() {
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
  exit
}
automation_id() {
  awk -v name="$1" '/uuid\(/ { id = $0 } ($1 == "library" || $1 == "coclass" || $1 == "interface" ||
       $1 == "dispinterface") && $2 == name { print id; exit }' \
    "$(dirname "${BASH_SOURCE[0]}")/../../automation/kelvaneauto.idl" |
    sed -E 's/.*uuid\(([^)]*)\).*/{\1}/' | tr '[:lower:]' '[:upper:]'
}
