#pragma once
// The contents of a configuration domain and its two forms. On disk: UTF-8,
// one type name per line (LF or CR LF; a leading byte-order mark and blank
// lines are ignored). On the wire: every name followed by one TAB.
#include <windows.h>

#include "com/ScopedBstr.h"
#include "com/WideText.h"
#include "com/Bytes.h"

struct TypeList {
  WideText packed;  // each name followed by a TAB
  unsigned long count = 0;
};

// Reads a domain file's bytes. A text that is not UTF-8, or a line holding a
// TAB, a NUL or a lone carriage return, fails with ERROR_NO_UNICODE_TRANSLATION
// or ERROR_INVALID_DATA and a text that names `source` and the line.
HRESULT ParseTypeNames(const char* bytes, size_t size, const wchar_t* source, TypeList* out,
                       ScopedBstr* error);

// The file form of `list`: a byte-order mark, then UTF-8, each name followed
// by a line feed; ERROR_NO_UNICODE_TRANSLATION for a name holding a lone
// surrogate, which has no UTF-8 form.
HRESULT EncodeTypeNames(const TypeList& list, Bytes* out);
