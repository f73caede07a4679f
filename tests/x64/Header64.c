/* The public header compiled as C for a 64-bit client: the records have the
 * same layout as in C++ (the figures are derived in Layout64.cpp). */
#include <stddef.h>
#include <windows.h>

#include "kelvane.h"

_Static_assert(sizeof(TavInParams) == 40 && offsetof(TavInParams, callType) == 16 &&
                   offsetof(TavInParams, cid) == 32,
               "TavInParams in C on x64");
_Static_assert(sizeof(TavOutParams) == 40 && offsetof(TavOutParams, data) == 8 &&
                   offsetof(TavOutParams, userDef) == 32,
               "TavOutParams in C on x64");
_Static_assert(sizeof(TavEventParams) == 32 && offsetof(TavEventParams, containData) == 28,
               "TavEventParams in C on x64");

/* The C names of the interfaces resolve too: a vtable call compiles. */
int kelvane_c_layouts_checked(void) {
  IKelvane* none = NULL;
  return none == NULL || none->lpVtbl->AddRef(none) > 0;
}
