#include "automation/ResultBook.h"

#include <new>

#include "com/ComApartment.h"
#include "com/ComModule.h"
#include "com/ComObject.h"

namespace {

const wchar_t kWindowClass[] = L"KelvaneAutomationAnswers";
constexpr UINT kDeliverMessage = WM_APP + 1;

INIT_ONCE g_classOnce = INIT_ONCE_STATIC_INIT;
bool g_classRegistered = false;

BOOL CALLBACK RegisterWindowClass(PINIT_ONCE, PVOID windowProc, PVOID*) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(windowProc);
  windowClass.hInstance = g_module.GetModuleInstance();
  windowClass.lpszClassName = kWindowClass;
  g_classRegistered = RegisterClassW(&windowClass) != 0;
  return TRUE;
}

// An answer's data: a text (what Kelvane's answers hold) copied as a string
// of ours, anything else by the system.
HRESULT CopyData(const VARIANT& from, ScopedVariant* to) {
  if (from.vt != VT_BSTR) return VariantCopy(to->Receive(), const_cast<VARIANT*>(&from));
  const BSTR text = from.bstrVal ? SysAllocStringLen(from.bstrVal, SysStringLen(from.bstrVal)) : nullptr;
  if (from.bstrVal && !text) return E_OUTOFMEMORY;
  to->SetBstr(text);
  return S_OK;
}

bool InSingleThreadedApartment() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return false;
  return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

}  // namespace

struct CResultBook::Entry {
  Entry* next = nullptr;
  Entry* previous = nullptr;
  LONG request = 0;
  RequestKind kind = RequestKind::Count;
  int sort = 0;
  int filter = 0;
  bool accepted = false;
  bool arrived = false;
  DWORD deliveringThread = 0;  // the thread handing it out, 0 before
  HRESULT status = S_OK;
  ScopedVariant data;
};

CResultBook::~CResultBook() {
  while (m_first) RemoveLocked(m_first);
}

HRESULT CResultBook::Create(AnswerTaker* owner, CResultBook** book) {
  *book = nullptr;
  CComObject<CResultBook>* object = nullptr;
  HRESULT hr = CComObject<CResultBook>::CreateInstance(&object);
  if (hr != S_OK) return CreationFailure(hr);
  ComPtr<ITavCallback> keep(object);
  object->m_owner = owner;
  if (InSingleThreadedApartment()) {
    InitOnceExecuteOnce(&g_classOnce, RegisterWindowClass, reinterpret_cast<PVOID>(&WindowProc),
                        nullptr);
    HWND window = g_classRegistered
                      ? CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        g_module.GetModuleInstance(), nullptr)
                      : nullptr;
    if (!window) return E_OUTOFMEMORY;
    // The window holds the book until it is destroyed.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    object->AddRef();
    object->m_window = window;
  }
  *book = object;
  keep.Detach();
  return S_OK;
}

void CResultBook::ModuleStopping() {
  if (g_classRegistered) UnregisterClassW(kWindowClass, g_module.GetModuleInstance());
  g_classRegistered = false;
}

HRESULT CResultBook::FinalConstruct() {
  return CoCreateFreeThreadedMarshaler(static_cast<ITavCallback*>(this), m_marshaler.Receive());
}

void CResultBook::FinalRelease() { m_marshaler.Reset(); }

HRESULT CResultBook::InternalQueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, IID_ITavCallback)) {
    *ppv = static_cast<ITavCallback*>(this);
    AddRef();
    return S_OK;
  }
  if (m_agile && InlineIsEqualGUID(iid, IID_IMarshal) && m_marshaler) return m_marshaler->QueryInterface(iid, ppv);
  return E_NOINTERFACE;
}

LRESULT CALLBACK CResultBook::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* book = reinterpret_cast<CResultBook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kDeliverMessage && book) {
    ComPtr<ITavCallback> keep(book);
    book->RunDelivery();
    return 0;
  }
  if (message == WM_NCDESTROY && book) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    book->Release();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

VOID CALLBACK CResultBook::PoolWork(PTP_CALLBACK_INSTANCE instance, PVOID context) {
  // The reference on the module taken when this work was queued is given
  // back once this function has returned.
  HMODULE self = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&PoolWork), &self)) {
    FreeLibraryWhenCallbackReturns(instance, self);
  }
  ComPtr<ITavCallback> keep;
  keep.Attach(static_cast<CResultBook*>(context));  // the reference taken when it was queued
  ComApartment apartment(COINIT_MULTITHREADED);
  static_cast<CResultBook*>(context)->RunDelivery();
}

// One thread delivers at a time, so that the answers come in order (a
// handler on that thread that pumps may deliver more, nested). The answers
// that come meanwhile are left to it; when it is done it looks once more.
void CResultBook::RunDelivery() {
  const DWORD thread = GetCurrentThreadId();
  AcquireSRWLockExclusive(&m_lock);
  m_scheduled = false;
  AnswerTaker* owner = m_owner;
  const bool mine = !m_deliverer || m_deliverer == thread;
  const bool held = mine && owner && owner->TryAddRef();
  if (held) {
    m_deliverer = thread;
    ++m_deliveryDepth;
    ++m_ownerHolds;
  }
  ReleaseSRWLockExclusive(&m_lock);
  if (!held) return;
  owner->DeliverReady();
  AcquireSRWLockExclusive(&m_lock);
  if (--m_deliveryDepth == 0) {
    m_deliverer = 0;
    if (AnyReadyLocked()) ScheduleLocked();
  }
  ReleaseSRWLockExclusive(&m_lock);
  owner->ReleaseRef();
  AcquireSRWLockExclusive(&m_lock);
  --m_ownerHolds;
  ReleaseSRWLockExclusive(&m_lock);
  WakeAllConditionVariable(&m_changed);
}

bool CResultBook::AnyReadyLocked() const {
  for (const Entry* e = m_first; e; e = e->next) {
    if (e->accepted && e->arrived && !e->deliveringThread) return true;
  }
  return false;
}

void CResultBook::ScheduleLocked() {
  if (m_scheduled || !m_owner) return;
  m_scheduled = true;
  if (m_window) {
    if (!PostMessageW(m_window, kDeliverMessage, 0, 0)) m_scheduled = false;
    return;
  }
  // The work holds the module loaded until it has run (PoolWork gives this
  // reference back), and the book: the caller holds a reference on it, so
  // this one never is the last.
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&PoolWork), &self)) {
    m_scheduled = false;
    return;
  }
  AddRef();
  if (!TrySubmitThreadpoolCallback(PoolWork, static_cast<CResultBook*>(this), nullptr)) {
    FreeLibrary(self);
    Release();
    m_scheduled = false;
  }
}

STDMETHODIMP CResultBook::OnResult(TavOutParams* result) {
  if (!result) return E_POINTER;
  // The record is only lent: its data is copied before the lock is taken.
  ScopedVariant data;
  HRESULT status = result->status;
  if (FAILED(CopyData(result->data, &data))) status = E_OUTOFMEMORY;
  AcquireSRWLockExclusive(&m_lock);
  Entry* entry = FindLocked(static_cast<LONG>(result->userDef));
  if (entry && !entry->arrived) {
    entry->status = status;
    *entry->data.Receive() = data.Release();
    entry->arrived = true;
    if (entry->accepted) ScheduleLocked();
  }
  ReleaseSRWLockExclusive(&m_lock);
  return S_OK;
}

HRESULT CResultBook::Open(RequestKind kind, int sort, int filter, LONG* request) {
  Entry* entry = new (std::nothrow) Entry;
  if (!entry) return E_OUTOFMEMORY;
  entry->kind = kind;
  entry->sort = sort;
  entry->filter = filter;
  AcquireSRWLockExclusive(&m_lock);
  // Numbers go from 1 up and start again at 1 after the highest.
  m_nextRequest = m_nextRequest == MAXLONG ? 1 : m_nextRequest + 1;
  entry->request = *request = m_nextRequest;
  entry->previous = m_last;
  (m_last ? m_last->next : m_first) = entry;
  m_last = entry;
  ReleaseSRWLockExclusive(&m_lock);
  return S_OK;
}

void CResultBook::Drop(LONG request) {
  AcquireSRWLockExclusive(&m_lock);
  if (Entry* entry = FindLocked(request)) RemoveLocked(entry);
  ReleaseSRWLockExclusive(&m_lock);
}

void CResultBook::Accept(LONG request) {
  AcquireSRWLockExclusive(&m_lock);
  if (Entry* entry = FindLocked(request)) {
    entry->accepted = true;
    ++m_unanswered;
    if (entry->arrived) ScheduleLocked();
  }
  ReleaseSRWLockExclusive(&m_lock);
}

bool CResultBook::TakeReady(Answer* answer) {
  AcquireSRWLockExclusive(&m_lock);
  Entry* entry = m_first;
  while (entry && !(entry->accepted && entry->arrived && !entry->deliveringThread))
    entry = entry->next;
  if (entry) {
    entry->deliveringThread = GetCurrentThreadId();
    answer->request = entry->request;
    answer->kind = entry->kind;
    answer->sort = entry->sort;
    answer->filter = entry->filter;
    answer->status = entry->status;
    *answer->data.Receive() = entry->data.Release();
  }
  ReleaseSRWLockExclusive(&m_lock);
  return entry != nullptr;
}

void CResultBook::Finished(LONG request) {
  AcquireSRWLockExclusive(&m_lock);
  if (Entry* entry = FindLocked(request)) {
    RemoveLocked(entry);
    --m_unanswered;
  }
  ReleaseSRWLockExclusive(&m_lock);
  WakeAllConditionVariable(&m_changed);
}

ULONG CResultBook::UnansweredLocked() const {
  ULONG here = 0;
  const DWORD thread = GetCurrentThreadId();
  for (const Entry* e = m_first; e; e = e->next) {
    if (e->deliveringThread == thread) ++here;
  }
  return m_unanswered - here;
}

bool CResultBook::PumpOnce(DWORD milliseconds) {
  MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Not ours to take: it goes back for the thread's own loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

bool CResultBook::WaitAnswered(DWORD milliseconds) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD left = INFINITE;
    if (milliseconds != INFINITE) {
      const ULONGLONG elapsed = GetTickCount64() - start;
      left = elapsed >= milliseconds ? 0 : static_cast<DWORD>(milliseconds - elapsed);
    }
    AcquireSRWLockExclusive(&m_lock);
    const ULONG ownHolds = m_deliverer == GetCurrentThreadId() ? m_deliveryDepth : 0;
    const bool answered = UnansweredLocked() == 0 && m_ownerHolds == ownHolds;
    const bool pump = m_window != nullptr;
    // Ready answers whose delivery could not be queued (a full message
    // queue, no pool thread) are queued again rather than waited for.
    if (!answered && AnyReadyLocked()) ScheduleLocked();
    if (!answered && left != 0 && !pump) SleepConditionVariableSRW(&m_changed, &m_lock, left, 0);
    ReleaseSRWLockExclusive(&m_lock);
    if (answered) return true;
    if (left == 0) return false;
    if (pump && !PumpOnce(left)) return false;
  }
}

void CResultBook::Close() {
  AcquireSRWLockExclusive(&m_lock);
  m_owner = nullptr;
  while (m_first) RemoveLocked(m_first);
  m_unanswered = 0;
  HWND window = m_window;
  m_window = nullptr;
  ReleaseSRWLockExclusive(&m_lock);
  WakeAllConditionVariable(&m_changed);
  // Made on the owner's thread; from any other it can only be asked to go.
  if (window && !DestroyWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
}

CResultBook::Entry* CResultBook::FindLocked(LONG request) const {
  for (Entry* e = m_first; e; e = e->next) {
    if (e->request == request) return e;
  }
  return nullptr;
}

void CResultBook::RemoveLocked(Entry* entry) {
  (entry->previous ? entry->previous->next : m_first) = entry->next;
  (entry->next ? entry->next->previous : m_last) = entry->previous;
  delete entry;
}
