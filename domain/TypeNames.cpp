// GetAllTypeNames asks the command service for the domain's type names;
// UnpackTypeNames turns the packed list into an enumerator that the client
// owns and that keeps nothing of the component alive.
#include <memory>

#include "com/BstrArray.h"
#include "com/ComPtr.h"
#include "com/HandOut.h"
#include "com/ReturnIfFailed.h"
#include "domain/Kelvane.h"
#include "domain/RequestFrame.h"
#include "enumerator/TypeNameEnum.h"

namespace {

// The one retrieval mode supported: all names at once.
constexpr long kRetrieveAll = -2;

constexpr RequestShape kGetAllTypeNames = {
    CommandTarget::kCommandService,
    L"Get",
    L"TypeNames",
    At(Site::kNamesIdentity),
    At(Site::kNamesBeforeInit),
    At(Site::kNamesSend),
    At(Site::kNamesUnpack),
    At(Site::kNamesResult),
};

class TypeNamesSteps final : public RequestSteps {
 public:
  TypeNamesSteps(TavRetrievalParams* pRetPar, IEnumTypeNames** ppTypeNames)
      : m_pRetPar(pRetPar), m_ppTypeNames(ppTypeNames) {}

  CheckResult CheckAfterInit() override {
    if (!m_ppTypeNames || !m_pRetPar) return Refused(E_POINTER, At(Site::kNamesNoPointer));
    *m_ppTypeNames = nullptr;
    if (m_pRetPar->noOfElts != kRetrieveAll) {
      return Refused(E_INVALIDARG, At(Site::kNamesRetrievalMode));
    }
    return Passed();
  }
  HRESULT Unpack(IKelvane& self, const VARIANT& data) override {
    return self.UnpackTypeNames(data, m_pRetPar, m_ppTypeNames);
  }

 private:
  TavRetrievalParams* m_pRetPar;
  IEnumTypeNames** m_ppTypeNames;
};

constexpr wchar_t kNameEnd = L'\t';

// Every name of the list ends with a TAB, and the list with its first null:
// text after the last TAB is no name.
ULONG CountNames(const wchar_t* list) {
  ULONG count = 0;
  for (; *list; ++list) {
    if (*list == kNameEnd) ++count;
  }
  return count;
}

}  // namespace

STDMETHODIMP CKelvane::GetAllTypeNames(TavInParams* rip, TavRetrievalParams* pRetPar,
                                       IEnumTypeNames** ppTypeNames) {
  TypeNamesSteps steps(pRetPar, ppTypeNames);
  return RunRequest(rip, kGetAllTypeNames, steps);
}

STDMETHODIMP CKelvane::UnpackTypeNames(VARIANT var, TavRetrievalParams* pRetPar,
                                       IEnumTypeNames** ppTypeNames) {
  if (!pRetPar || !ppTypeNames)
    return ReportFailure(At(Site::kUnpackNamesNoPointer), E_POINTER);
  *ppTypeNames = nullptr;
  if (!m_initialized)
    return ReportFailure(At(Site::kUnpackNamesBeforeInit), E_ABORT);
  if (var.vt != VT_BSTR || !var.bstrVal)
    return ReportFailure(At(Site::kUnpackNamesNoString), E_FAIL);

  // The caller's string is only read: each name is copied out by its length.
  const wchar_t* list = var.bstrVal;
  const ULONG count = CountNames(list);

  // On a failure before it is handed out, the object goes, and its names.
  std::unique_ptr<TypeNameEnumObject> object;
  const HRESULT made = MakeUnhanded(&object);
  if (made != S_OK) return ReportFailure(At(Site::kCreatingEnumerator), made);

  BstrArray names(count);  // until the enumerator takes the array over
  if (!names.Allocated()) return ReportFailure(At(Site::kNoMemoryForNames), E_OUTOFMEMORY);
  // The list ends at its first null on this pass too: a caller whose string
  // changes under the call gets fewer names, never text from beyond its end.
  for (ULONG i = 0; i < count; ++i) {
    const wchar_t* end = list;
    while (*end != kNameEnd && *end != L'\0') ++end;
    if (*end == L'\0') break;
    if (!names.Add(list, static_cast<UINT>(end - list)))
      return ReportFailure(At(Site::kNoMemoryForAName), E_OUTOFMEMORY);
    list = end + 1;
  }

  const ULONG stored = names.Count();
  object->AdoptItems(names.First(), names.AfterLast(), nullptr);
  names.HandOver();
  RETURN_IF_FAILED(HandOut(&object, IID_IEnumTypeNames, reinterpret_cast<void**>(ppTypeNames)));

  pRetPar->mark = stored;
  pRetPar->noOfElts = static_cast<long>(stored);
  pRetPar->bLast = 1;
  return S_OK;
}
