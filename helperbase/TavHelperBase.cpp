#include "helperbase/TavHelperBase.h"

#include <cstring>

#include "com/ComPtr.h"
#include "helperbase/SmartStruct.h"

namespace {

constexpr int kMessageChars = 1024;   // a message is cut at 1023 characters
constexpr int kLocationChars = 200;
constexpr int kFileNameChars = 128;
// A location entry at its longest: ":", the file name, "[", an int's 11
// characters, "]; " and the null.
static_assert(kLocationChars >= 1 + (kFileNameChars - 1) + 1 + 11 + 3 + 1,
              "a location entry always fits its buffer");
const wchar_t kNoErrInfo[] = L"Controller error, no errinfo available; ";

}  // namespace

STDMETHODIMP CTavHelperBase::GetLastErrorInfo(BSTR* pErrorText) {
  return CTavObjectBase::GetLastErrorInfo(pErrorText);
}

STDMETHODIMP CTavHelperBase::SetLastErrorInfo(VARIANT* pData) {
  if (pData && pData->vt == VT_BSTR) return SetLastErrorText(pData->bstrVal);
  HRESULT hr = SetLastErrorText(L"");
  return hr == E_OUTOFMEMORY ? hr : E_FAIL;
}

const char* CTavHelperBase::SourceFileName(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

void CTavHelperBase::FormatLocation(wchar_t* buffer, const char* file, int line,
                                    bool afterMessage) {
  // The file name is narrow text, widened with the thread's ANSI code page.
  wchar_t wideFile[kFileNameChars];
  int n = MultiByteToWideChar(CP_THREAD_ACP, 0, file, lstrlenA(file), wideFile,
                              kFileNameChars - 1);
  wideFile[n > 0 ? n : 0] = L'\0';
  wsprintfW(buffer, afterMessage ? L":%s[%d]; " : L"%s[%d]; ", wideFile, line);
}

HRESULT CTavHelperBase::RecordError(HRESULT hr, const char* file, int line,
                                    const wchar_t* message) {
  wchar_t head[kMessageChars];
  lstrcpynW(head, message ? message : L"", kMessageChars);  // always ends in a null

  wchar_t entry[kLocationChars];
  FormatLocation(entry, file, line, true);
  CritSecLock hold(m_lock);
  ReplaceWithEntryLocked(head, entry);
  return hr;
}

void CTavHelperBase::AppendErrorLocation(const char* file, int line) {
  wchar_t entry[kLocationChars];
  FormatLocation(entry, file, line, false);
  CritSecLock hold(m_lock);
  AppendTextLocked(entry);
}

void CTavHelperBase::RecordCommandError(IUnknown* target, const char* file, int line) {
  // A failed query gives no error source, whatever it wrote.
  ComPtr<ITavErrorSource> source;
  if (target) QueryInto(target, IID_ITavErrorSource, &source);
  wchar_t entry[kLocationChars];
  FormatLocation(entry, file, line, false);
  {
    CritSecLock hold(m_lock);
    m_lastErrorText.Reset();
    // The controller's text and the location entry become the trace as one
    // string, as the other writers make theirs; this is the only call out of
    // the component made under the lock.
    ScopedBstr text;
    if (source) source->GetErrorText(text.Receive());
    ReplaceWithEntryLocked(text.Get(), entry);
  }
}

HRESULT CTavHelperBase::RecordResultError(const TavOutParams& result, const char* file,
                                          int line) {
  if (result.status >= 0) return result.status;
  wchar_t entry[kLocationChars];
  FormatLocation(entry, file, line, false);
  const wchar_t* head = result.data.vt == VT_BSTR ? result.data.bstrVal : kNoErrInfo;
  CritSecLock hold(m_lock);
  ReplaceWithEntryLocked(head, entry);
  return result.status;
}

HRESULT CTavHelperBase::CompleteRequest(const TavInParams* rip, HRESULT hr) {
  if (!rip || !rip->pCallback) return hr;
  CSmartStruct<TavOutParams> result;
  result.status = hr;
  result.data.vt = VT_BSTR;
  GetLastErrorInfo(&result.data.bstrVal);
  result.userDef = rip->userDef;
  result.reserved = 0;
  // pCallback is used as the callback interface itself, without a query.
  reinterpret_cast<ITavCallback*>(rip->pCallback)->OnResult(&result);
  return hr;
}
