#pragma once
// Small helpers shared by the reliability tests: besides the client's strings
// and component (KelvaneClient.h), the enumerator drain (EnumDrain.h) and the
// trace reader (TraceReader.h), the trace lock, packed name lists and readers
// of stored names.
#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"
#include "tests/support/EnumDrain.h"
#include "tests/support/KelvaneClient.h"
#include "tests/support/TraceReader.h"

namespace rel {

typedef std::vector<std::wstring> Names;
typedef std::optional<std::wstring> Trace;  // nullopt: no text at all; see ReadTrace

std::wstring Show(const Trace& trace);  // for messages: "<null>" or the text
// Makes `text` the trace through SetLastErrorInfo.
void SetTrace(IUnknown* object, const std::wstring& text);
// Puts a trace back as it was (no text at all for nullopt), so that a run
// that recorded a failure leaves the live strings as it found them.
void PutTrace(IUnknown* object, const Trace& trace);

// A packed type-name list: every name followed by one TAB.
std::wstring PackNames(const Names& names);
// `count` distinct names "Type0000", "Type0001", ...
Names NumberedNames(size_t count);

// An enumerator that owns copies of `names`, made as the unpacking of a name
// list makes one (any code unit but the null may appear in a name).
ComPtr<IEnumTypeNames> EnumOver(const Names& names);

// The names an enumerator stores, in their current order, without copies.
Names StoredNames(IEnumTypeNames* e);
// The stored BSTR pointers themselves, to follow identities through a Sort.
std::vector<BSTR> StoredPointers(IEnumTypeNames* e);

}  // namespace rel
