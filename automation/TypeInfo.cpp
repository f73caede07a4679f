/*
 * Type descriptions are looked up in a module-wide table of at most four, guarded by one lock; the
 * type library behind them is loaded on the first miss. AutomationTypeInfo fills a slot and its
 * argument counts under the exclusive lock, so readers under the shared lock see complete records.
 * MostArguments reads that table alone and loads nothing, so it answers -1 for an interface that
 * AutomationTypeInfo has not kept before.
 */
#include "automation/TypeInfo.h"

#include <iterator>

#include "com/ComModule.h"
#include "com/ComPtr.h"
#include "com/ComTypeLib.h"
#include "com/SrwLock.h"

namespace {

// A few descriptions are asked for on every call: they are kept by identifier.
// How many arguments a member takes, in one of its forms.
struct MemberShape {
  DISPID member;
  WORD kinds;  // INVOKEKIND bits
  SHORT arguments;
};

struct KeptInfo {
  GUID guid;
  ComPtr<ITypeInfo> info;
  // One entry for each function description, so a property with a get and a put takes two;
  // functions past the 24th get no entry.
  MemberShape shapes[24];
  UINT shapeCount;
};

// The members' shapes, read once from the description.
void ReadShapes(KeptInfo* kept) {
  kept->shapeCount = 0;
  TYPEATTR* attributes = nullptr;
  if (FAILED(kept->info->GetTypeAttr(&attributes))) return;
  // Copied out first, since ReleaseTypeAttr frees the structure.
  const UINT count = attributes->cFuncs;
  kept->info->ReleaseTypeAttr(attributes);
  for (UINT i = 0; i < count && kept->shapeCount < std::size(kept->shapes); ++i) {
    FUNCDESC* function = nullptr;
    if (FAILED(kept->info->GetFuncDesc(i, &function))) continue;
    SHORT arguments = 0;
    for (SHORT p = 0; p < function->cParams; ++p) {
      // A retval parameter is the call's result, not something the caller passes: two inputs and a
      // retval count as 2.
      if (!(function->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) ++arguments;
    }
    kept->shapes[kept->shapeCount++] = {function->memid, static_cast<WORD>(function->invkind),
                                        arguments};
    kept->info->ReleaseFuncDesc(function);
  }
}

const KeptInfo* FindKeptRecord(REFGUID guid);

SrwLock g_lock;
ComPtr<ITypeLib> g_library;
KeptInfo g_kept[4];
size_t g_keptCount = 0;

const KeptInfo* FindKeptRecord(REFGUID guid) {
  for (size_t i = 0; i < g_keptCount; ++i) {
    if (InlineIsEqualGUID(g_kept[i].guid, guid)) return &g_kept[i];
  }
  return nullptr;
}

ITypeInfo* FindKept(REFGUID guid) {
  const KeptInfo* kept = FindKeptRecord(guid);
  return kept ? kept->info.Get() : nullptr;
}

}  // namespace

HRESULT AutomationTypeInfo(REFGUID guid, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  {
    SharedLock shared(g_lock);
    if (ITypeInfo* kept = FindKept(guid)) {
      kept->AddRef();
      *info = kept;
      return S_OK;
    }
  }
  ExclusiveLock exclusive(g_lock);
  // Another thread may have kept this guid between the two locks; without a second look it would
  // take a second slot.
  if (ITypeInfo* kept = FindKept(guid)) {
    kept->AddRef();
    *info = kept;
    return S_OK;
  }
  if (!g_library) {
    const HRESULT hr = LoadModuleTypeLib(g_module.GetModuleInstance(), g_library.Receive());
    if (FAILED(hr)) {
      g_library.Reset();
      return hr;
    }
  }
  ComPtr<ITypeInfo> found;
  const HRESULT hr = g_library->GetTypeInfoOfGuid(guid, found.Receive());
  if (FAILED(hr)) return hr;
  // With all four slots taken the description is still returned, but fetched from the library
  // again on each call.
  if (g_keptCount < std::size(g_kept)) {
    g_kept[g_keptCount].guid = guid;
    g_kept[g_keptCount].info = found;
    ReadShapes(&g_kept[g_keptCount++]);
  }
  *info = found.Detach();
  return S_OK;
}

int MostArguments(REFGUID iid, DISPID member, WORD flags) {
  SharedLock shared(g_lock);
  const KeptInfo* kept = FindKeptRecord(iid);
  if (!kept) return -1;
  for (UINT i = 0; i < kept->shapeCount; ++i) {
    const MemberShape& shape = kept->shapes[i];
    if (shape.member == member && (shape.kinds & flags)) return shape.arguments;
  }
  return -1;
}

void ReleaseAutomationTypeInfo() {
  ExclusiveLock exclusive(g_lock);
  // The slots are static, so lowering the count alone would leave their references held.
  for (size_t i = 0; i < g_keptCount; ++i) g_kept[i].info.Reset();
  g_keptCount = 0;
  g_library.Reset();
}
