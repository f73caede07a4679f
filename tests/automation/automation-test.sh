# shellcheck shell=bash
# Sourced by the automation tests: the tests' one kit of counted checks
# (tests/support/checks.sh), the test's own Wine prefix (tests/x64/prefix64.sh)
# and the identifiers of automation/kelvaneauto.idl.
#
# automation_prefix WORK BUILD [CONTROLLER_FOLDER...]: the prefix of the test
#   up in WORK for the build BUILD, and the simulator's storage in WORK/storage;
#   with controller folders, their copies in WORK/data are the simulator's
#   data (TAVSIM_DATA), else the simulator finds its data itself.
# automation_user_settings: the simulator's folders of the process, also as
#   the user's settings, which the simulator in the surrogate uses (it reads
#   no client's variables).
# automation_id NAME: the identifier that the IDL gives the library, class,
#   interface or dispinterface NAME, braced and upper case.
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../x64/prefix64.sh"
automation_prefix() {
  local work=$1
  export KELVANE_BUILD=$2
  shift 2
  x64_prefix_up "$work"
  mkdir -p "$work/storage"
  TAVSIM_STORAGE=$(winepath -w "$work/storage")
  export TAVSIM_STORAGE
  if [ $# -eq 0 ]; then
    unset TAVSIM_DATA
    return
  fi
  mkdir -p "$work/data"
  cp -r "$@" "$work/data/"
  TAVSIM_DATA=$(winepath -w "$work/data")
  export TAVSIM_DATA
}
automation_user_settings() {
  local name value
  for name in DataFolder StorageFolder; do
    value=$TAVSIM_STORAGE
    [ "$name" = DataFolder ] && value=${TAVSIM_DATA:-}
    [ -n "$value" ] || continue
    wine_bounded reg add 'HKCU\Software\Kelvane\Simulator' /v "$name" /d "$value" /f >/dev/null
  done
}
automation_id() {
  awk -v name="$1" '/uuid\(/ { id = $0 } ($1 == "library" || $1 == "coclass" || $1 == "interface" ||
       $1 == "dispinterface") && $2 == name { print id; exit }' \
    "$(dirname "${BASH_SOURCE[0]}")/../../automation/kelvaneauto.idl" |
    sed -E 's/.*uuid\(([^)]*)\).*/{\1}/' | tr '[:lower:]' '[:upper:]'
}
