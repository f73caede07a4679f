#pragma once
// What the type-name tests share: the enumerator drain (EnumDrain.h), a
// pointer value no call may leave behind, and retrieval parameters no call
// has written.
#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "kelvane.h"
#include "tests/support/EnumDrain.h"

typedef std::vector<std::wstring> Names;

// Stands in *ppTypeNames before a call: still there afterwards means untouched.
IEnumTypeNames* const kUntouchedEnum =
    reinterpret_cast<IEnumTypeNames*>(static_cast<UINT_PTR>(0x5a5a5a5a));

// A request for every name (noOfElts -2) whose other fields hold values no
// call writes: a field that changes was written.
inline TavRetrievalParams RetrieveAll() {
  TavRetrievalParams p;
  p.mark = 111;
  for (int i = 0; i < 4; ++i) p.cursor.cursor[i] = 200 + i;
  p.noOfElts = -2;
  p.bLast = 333;
  return p;
}

