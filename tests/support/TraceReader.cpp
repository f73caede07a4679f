/*
 * Reads an object's error text through ITavHelperBase and looks directly into the lock that guards
 * its trace. TraceText goes through ReadTrace and only swaps missing text for a printable marker.
 */
#include "tests/support/TraceReader.h"

#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "domain/Kelvane.h"
#include "helperbase/TavObjectBase.h"
#include "kelvane.h"

namespace {

// Reaches the trace lock that CTavObjectBase keeps for its derived classes.
struct TraceLockAccess : CTavObjectBase {
  // Naming the member through the derived class satisfies access checking, yet the pointer's type
  // is still a member of CTavObjectBase, so it applies to an object that is no TraceLockAccess.
  static CComCriticalSection CTavObjectBase::*Member() { return &TraceLockAccess::m_lock; }
};

}  // namespace

std::optional<std::wstring> ReadTrace(IUnknown* object) {
  ComPtr<ITavHelperBase> helper;
  EXPECT_EQ(S_OK, object->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  if (!helper) return std::nullopt;
  ScopedBstr text;
  EXPECT_EQ(S_OK, helper->GetLastErrorInfo(text.Receive()));
  if (!text) return std::nullopt;
  // The explicit length keeps embedded nulls, where a bare pointer would stop at the first.
  return std::wstring(text.Get(), text.Length());
}

std::wstring TraceText(IUnknown* object) {
  const std::optional<std::wstring> trace = ReadTrace(object);
  return trace ? *trace : L"<null>";
}

bool TraceLockFree(IKelvane* kelvane) {
  // The downcast is unchecked: pass the in-process CKelvane itself, never a proxy.
  CTavObjectBase& base = *static_cast<CKelvane*>(kelvane);
  CComCriticalSection& lock = base.*TraceLockAccess::Member();
  // CComCriticalSection keeps its CRITICAL_SECTION as its first member.
  const CRITICAL_SECTION& section = *reinterpret_cast<const CRITICAL_SECTION*>(&lock);
  return section.RecursionCount == 0 && section.OwningThread == nullptr &&
         section.LockCount == -1;
}
