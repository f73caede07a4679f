#!/usr/bin/env bash
# The export and import checker against small DLLs built here, one for each
# way a module's tables can go wrong:
#   check-exports-test.sh CC OBJDUMP WORK
# A DLL whose tables are right passes; every other one fails, saying why.
set -euo pipefail
source "$(dirname "$0")/checks.sh"
cc=$1 objdump=$2 work=$3
checker=$(dirname "$0")/check-exports.sh
rm -rf "$work"
mkdir -p "$work"

cat >"$work/module.c" <<'END'
#ifdef NO_IMPORTS
#define REGISTERED() 0
int __stdcall DllMain(void *h, unsigned r, void *p) { return h || r || p || 1; }
#else
#include <stdio.h>
#define REGISTERED() puts("registered")
#endif
long __stdcall DllCanUnloadNow(void) { return 0; }
long __stdcall DllGetClassObject(void *c, void *i, void **o) { return c || i || o; }
long __stdcall DllRegisterServer(void) { return REGISTERED(); }
long __stdcall DllUnregisterServer(void) { return 0; }
long __stdcall Extra(void) { return 0; }
END
four='DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer'
# def ORDINAL_OF_EACH_OF_THE_FOUR... [LINE]: a module definition whose four
# exports have the ordinals given, plus LINE.
def() {
  local names=(DllCanUnloadNow@0 DllGetClassObject@12 DllRegisterServer@0 DllUnregisterServer@0) i
  echo EXPORTS
  for i in 0 1 2 3; do echo "  ${names[i]%@*} = ${names[i]} @$1 PRIVATE"; shift; done
  [ $# = 0 ] || echo "  $*"
}

# NAME | DEF ARGUMENTS | EXPECTED EXPORTS | ALLOWED IMPORTS | what the checker says ("ok" to pass)
while IFS='|' read -r name def_args exports imports says; do
  name=$(xargs <<<"$name") says=$(sed -E 's/^ +| +$//g' <<<"$says")
  # shellcheck disable=SC2086  # the arguments are words
  def $def_args >"$work/$name.def"
  build=("$cc" -shared -o "$work/$name.dll" "$work/module.c" "$work/$name.def" "-Wl,--enable-stdcall-fixup")
  case $name in
    not-a-module) cp "$work/module.c" "$work/$name.dll" ;;
    no-imports) "${build[@]}" -DNO_IMPORTS -nostdlib -Wl,-e,_DllMain@12 ;;
    *) "${build[@]}" ;;
  esac
  status=0
  out=$(bash "$checker" "$objdump" "$work/$name.dll" "$exports" "$imports" 2>&1) || status=$?
  if [ "$says" = ok ]; then
    [ "$status" = 0 ] && pass || fail "$name: rejected: $out"
  else
    [ "$status" != 0 ] && pass || fail "$name: passed: $out"
    grep -qF -- "$says" <<<"$out" && pass || fail "$name: says '$out', not '$says'"
  fi
done <<END
right          | 1 2 3 4                    | $four           | kernel32 msvcrt     | ok
import-pattern | 1 2 3 4                    | $four           | kernel[0-9]+ msv.*  | ok
two-swapped    | 2 1 3 4                    | $four           | kernel32 msvcrt     | exports: 'DllCanUnloadNow@2 DllGetClassObject@1
one-more       | 1 2 3 4 Extra=Extra@0 @5   | $four           | kernel32 msvcrt     | DllUnregisterServer@4 Extra@5', expected
by-ordinal     | 1 2 3 4 Extra@0 @5 NONAME  | $four           | kernel32 msvcrt     | ordinals: '1 2 3 4 5', expected '1 2 3 4'
one-fewer      | 1 2 3 4                    | $four Extra     | kernel32 msvcrt     | ordinals: '1 2 3 4', expected '1 2 3 4 5'
decorated      | 1 2 3 4 Extra@0 @5         | $four Extra     | kernel32 msvcrt     | Extra@0@5
other-import   | 1 2 3 4                    | $four           | kernel32            | imports a DLL that is not the system's: msvcrt.dll
part-of-a-name | 1 2 3 4                    | $four           | ernel32 msvcrt      | not the system's: kernel32.dll
no-imports     | 1 2 3 4                    | $four           | kernel32 msvcrt     | no import table found
not-a-module   | 1 2 3 4                    | $four           | kernel32 msvcrt     | file format not recognized
END

echo "export checker: passes the right tables, rejects each wrong one and says why"
verdict
