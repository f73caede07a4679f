// Kelvane.Automation from a C++ client: the dual interface's vtable and
// IDispatch, the error objects, the events through a connection point, and
// bad input. The DLLs are registered (run_client.sh), the data is the
// test's controller "lab" (Mixed: Item10, item9, Item9, item10, _x).
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "com/ScopedVariant.h"
#include "kelvaneauto.h"
#include "tests/automation/TestVariants.h"
#include "tests/support/ApartmentThread.h"

namespace {

// Drives the registered automation DLL from outside and checks its results, error texts and
// reference counts. Most tests take an object from NewDomain, call it through its vtable or
// through IDispatch, and read failures with TakeError or from an Exception. EventSink and its two
// derived handlers are the receiving side: they live on the test's stack, record what they are
// told, and show their reference count, so a test can prove that the object let go of them. The
// fixture keeps a single-threaded apartment around each test, and the multithreaded tests run
// their bodies through RunInApartment.
constexpr DWORD kWaitMs = 15000;
const wchar_t kMixed[] = L"/lab/CONFIG/Mixed";

using automationtest::Long;
using automationtest::Missing;
using automationtest::Object;

// A null url skips Init and gives an object that is created but not initialized, which the error
// test needs. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value, so a failed creation is reported and an empty pointer comes back.
ComPtr<IKelvaneDomain> NewDomain(const wchar_t* url = kMixed) {
  ComPtr<IKelvaneDomain> domain;
  EXPECT_EQ(S_OK, CoCreateInstance(CLSID_KelvaneDomain, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IKelvaneDomain, domain.ReceiveVoid()));
  if (domain && url) {
    ScopedBstr text;
    text.Assign(url);
    EXPECT_EQ(S_OK, domain->Init(text.Get()));
  }
  return domain;
}

// The thread's error object: its description, source and interface.
struct Raised {
  std::wstring description, source;
  GUID guid = GUID_NULL;
};
// GetErrorInfo hands over the thread's error object and clears it, so a second call finds nothing.
// Call this once, on the same thread and straight after the failing call, and keep the result when
// more than one field is checked. With no error object the texts stay empty and the guid
// GUID_NULL.
Raised TakeError() {
  Raised raised;
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Receive()) != S_OK || !info) return raised;
  ScopedBstr text;
  if (SUCCEEDED(info->GetDescription(text.Receive())) && text) raised.description = text.Get();
  if (SUCCEEDED(info->GetSource(text.Receive())) && text) raised.source = text.Get();
  info->GetGUID(&raised.guid);
  return raised;
}

// Reads the collection by count and index and joins it with commas, so one comparison covers
// content, order and number of names. An empty collection gives an empty string.
std::wstring Names(ITypeNames* names) {
  long count = 0;
  EXPECT_EQ(S_OK, names->get_Count(&count));
  std::wstring all;
  for (long i = 0; i < count; ++i) {
    ScopedBstr name;
    EXPECT_EQ(S_OK, names->get_Item(Long(i), name.Receive()));
    if (i) all += L",";
    all += name.Get();
  }
  return all;
}

DISPID IdOf(IDispatch* object, const wchar_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  // A name that is not found is reported with its text, and the test goes on; the preset keeps the
  // id from being an arbitrary number then.
  DISPID id = DISPID_UNKNOWN;
  EXPECT_EQ(S_OK, object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << name;
  return id;
}

// EXCEPINFO whose texts go with it.
struct Exception {
  // Zeroed first, because Invoke need not write it on success and the destructor frees whatever
  // the three pointers hold. SysFreeString accepts null.
  EXCEPINFO info = {};
  ~Exception() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

// Whether every object the module gave out is gone.
HRESULT ModuleCanUnload() {
  HMODULE module = GetModuleHandleW(L"kelvaneauto.dll");
  // GetModuleHandleW takes no reference on the DLL, so asking does not itself keep it loaded. A
  // DLL that is already gone counts as unloadable; E_FAIL means it is loaded but lacks the export.
  if (!module) return S_OK;
  auto canUnload = reinterpret_cast<HRESULT(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  return canUnload ? canUnload() : E_FAIL;
}

// A sink of _IKelvaneDomainEvents that records each call.
class EventSink : public IDispatch {
 public:
  struct Call {
    DISPID member;
    long request, status;
    VARTYPE resultType;
    // The number itself for a VT_I4 result, the count of names for an object that is an
    // ITypeNames, otherwise 0. Read it together with resultType, since an empty collection also
    // gives 0.
    long resultValue;
    DWORD thread;
  };
  std::vector<Call> calls;
  bool answersDispatchOnly = false;  // QueryInterface knows only IDispatch

  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    // With answersDispatchOnly set, the sink refuses the event interface's own id, so a caller has
    // to fall back on IDispatch to connect it.
    if (iid == IID_IUnknown || iid == IID_IDispatch ||
        (!answersDispatchOnly && iid == DIID__IKelvaneDomainEvents)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs); }
  // Reaching zero deletes nothing, because the sinks are local variables of the tests. The test
  // must therefore outlive every reference it lends out.
  STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&refs); }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    // These values stay if the call does not bring three arguments, so a malformed event is still
    // recorded and then fails the test's comparisons.
    Call call{member, -1, -1, VT_ILLEGAL, 0, GetCurrentThreadId()};
    if (params->cArgs == 3) {
      // DISPPARAMS holds the arguments last to first: the request number, passed first, is at
      // index 2, the status at 1 and the result at 0.
      call.request = params->rgvarg[2].lVal;
      call.status = params->rgvarg[1].lVal;
      call.resultType = params->rgvarg[0].vt;
      if (params->rgvarg[0].vt == VT_I4) call.resultValue = params->rgvarg[0].lVal;
      if (params->rgvarg[0].vt == VT_DISPATCH) {
        ComPtr<ITypeNames> names;
        if (SUCCEEDED(QueryInto(params->rgvarg[0].pdispVal, IID_ITypeNames, &names)))
          names->get_Count(&call.resultValue);
      }
    }
    // The vector has no lock here; a handler that several threads may call at once needs the one
    // CountingHandler adds.
    calls.push_back(call);
    return S_OK;
  }
  // Starts at 1 for the test's own hold, so a value of 1 later means that nobody else has a
  // reference.
  LONG refs = 1;
};

class AutomationClient : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so COM is still initialized on this thread
  // when it is asked to drop DLLs no longer in use.
  void TearDown() override { CoFreeUnusedLibraries(); }
  ComApartment apartment_{COINIT_APARTMENTTHREADED};
};

TEST_F(AutomationClient, DualVtableCallsEveryMember) {
  auto domain = NewDomain();
  ScopedBstr url;
  ASSERT_EQ(S_OK, domain->get_Url(url.Receive()));
  EXPECT_STREQ(kMixed, url.Get());
  long count = 0;
  EXPECT_EQ(S_OK, domain->get_Count(&count));
  EXPECT_EQ(5, count);
  ComPtr<ITypeNames> names;
  ASSERT_EQ(S_OK, domain->TypeNames(Missing(), Missing(), names.Receive()));
  // Without a sort the names come in the order of the test data; other tests rely on this for
  // their indexes.
  EXPECT_EQ(L"Item10,item9,Item9,item10,_x", Names(names.Get()));
  ScopedVariant sort;
  sort.SetBstr(SysAllocString(L"natural-mixed"));
  ASSERT_EQ(S_OK, domain->TypeNames(sort.Get(), Missing(), names.Receive()));
  // Natural order compares runs of digits as numbers, so Item9 comes before Item10. Here _x leads
  // and capitals precede small letters; plain kvSortNatural puts _x between the two groups
  // instead.
  EXPECT_EQ(L"_x,Item9,Item10,item9,item10", Names(names.Get()));
  ASSERT_EQ(S_OK, domain->TypeNames(Long(kvSortDescending), Long(kvFilterAlnum), names.Receive()));
  // The filter drops _x for its underscore. This order compares digits as characters: '9' is
  // greater than '1', so descending puts item9 before item10, and small letters before capitals.
  EXPECT_EQ(L"item9,item10,Item9,Item10", Names(names.Get()));
  ScopedBstr none;
  ASSERT_EQ(S_OK, domain->get_LastError(none.Receive()));
  EXPECT_EQ(0u, none.Length());
}

TEST_F(AutomationClient, ErrorsComeAsErrorObjects) {
  auto domain = NewDomain(nullptr);
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(S_OK, QueryInto(domain.Get(), IID_ISupportErrorInfo, &support));
  EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IKelvaneDomain));
  // Error objects are promised for the custom interface only; calls through IDispatch report in
  // the EXCEPINFO instead.
  EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IDispatch));
  ScopedBstr bad;
  bad.Assign(L"/lab/CONFIG/");
  EXPECT_EQ(E_INVALIDARG, domain->Init(bad.Get()));
  Raised raised = TakeError();
  EXPECT_EQ(L"Invalid URL:KelvaneImpl[51]; ", raised.description);
  EXPECT_EQ(L"Kelvane.Automation", raised.source);
  EXPECT_TRUE(IsEqualGUID(IID_IKelvaneDomain, raised.guid));
  ScopedBstr trace;
  // TakeError has already emptied the thread's error object, yet the trace is still there: the
  // object keeps its own copy of the last error's text.
  ASSERT_EQ(S_OK, domain->get_LastError(trace.Receive()));
  EXPECT_STREQ(L"Invalid URL:KelvaneImpl[51]; ", trace.Get());

  ComPtr<ITypeNames> names;
  // The refused Init left the object uninitialized, so a query is aborted and the out pointer
  // stays empty.
  EXPECT_EQ(E_ABORT, domain->TypeNames(Missing(), Missing(), names.Receive()));
  EXPECT_EQ(L"GetAllTypeNames. Helper used before initialized:KelvaneImpl[229]; ", TakeError().description);
  EXPECT_FALSE(names);

  domain = NewDomain();
  ASSERT_EQ(S_OK, domain->TypeNames(Missing(), Missing(), names.Receive()));
  ScopedBstr name;
  // Mixed has five names, indexes 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(DISP_E_BADINDEX, names->get_Item(Long(5), name.Receive()));
  raised = TakeError();
  EXPECT_EQ(L"Item: index 5 is out of range; allowed are 0 to 4.", raised.description);
  EXPECT_TRUE(IsEqualGUID(IID_ITypeNames, raised.guid));
  EXPECT_EQ(nullptr, name.Get());
}

TEST_F(AutomationClient, IDispatchReachesTheSameMembers) {
  auto domain = NewDomain();
  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(S_OK, QueryInto(domain.Get(), IID_IDispatch, &dispatch));
  UINT infoCount = 0;
  EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&infoCount));
  EXPECT_EQ(1u, infoCount);
  ComPtr<ITypeInfo> info;
  EXPECT_EQ(DISP_E_BADINDEX, dispatch->GetTypeInfo(1, 0, info.Receive()));
  ASSERT_EQ(S_OK, dispatch->GetTypeInfo(0, 0, info.Receive()));

  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  ScopedVariant result;
  // The name is given in small letters while the member's error text spells it Count, so this also
  // checks that lookup ignores case.
  ASSERT_EQ(S_OK, dispatch->Invoke(IdOf(dispatch.Get(), L"count"), IID_NULL, 0,
                                   DISPATCH_PROPERTYGET, &none, result.Receive(), nullptr, nullptr));
  EXPECT_EQ(VT_I4, result.Type());
  EXPECT_EQ(5, result.Get().lVal);
  // No DISPPARAMS at all: no arguments.
  ASSERT_EQ(S_OK, dispatch->Invoke(IdOf(dispatch.Get(), L"Url"), IID_NULL, 0, DISPATCH_PROPERTYGET,
                                   nullptr, result.Receive(), nullptr, nullptr));
  ASSERT_EQ(VT_BSTR, result.Type());
  EXPECT_STREQ(kMixed, result.Get().bstrVal);

  // A method with a bad argument: the error comes in the EXCEPINFO.
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = SysAllocString(L"nope");
  DISPPARAMS one = {&url, nullptr, 1, 0};
  Exception exception;
  EXPECT_EQ(DISP_E_EXCEPTION, dispatch->Invoke(IdOf(dispatch.Get(), L"Init"), IID_NULL, 0,
                                               DISPATCH_METHOD, &one, result.Receive(),
                                               &exception.info, nullptr));
  // Arguments stay the caller's even when the call fails, so the string is freed here and not by
  // Invoke.
  VariantClear(&url);
  // Invoke itself only says DISP_E_EXCEPTION; the HRESULT that the vtable call would have returned
  // is in scode.
  EXPECT_EQ(E_INVALIDARG, exception.info.scode);
  EXPECT_STREQ(L"Invalid URL:KelvaneImpl[51]; ", exception.info.bstrDescription);
  EXPECT_STREQ(L"Kelvane.Automation", exception.info.bstrSource);

  // The collection by its default member, as a method call.
  ComPtr<ITypeNames> names;
  ASSERT_EQ(S_OK, domain->TypeNames(Missing(), Missing(), names.Receive()));
  VARIANT index = Long(4);
  DISPPARAMS byIndex = {&index, nullptr, 1, 0};
  ASSERT_EQ(S_OK, names->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &byIndex,
                                result.Receive(), nullptr, nullptr));
  ASSERT_EQ(VT_BSTR, result.Type());
  EXPECT_STREQ(L"_x", result.Get().bstrVal);
  // _NewEnum asked for as a method only, as Wine's JScript does.
  ASSERT_EQ(S_OK, names->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_METHOD, &none,
                                result.Receive(), nullptr, nullptr));
  EXPECT_EQ(VT_UNKNOWN, result.Type());
}

TEST_F(AutomationClient, IDispatchRefusalsAreDescribed) {
  auto domain = NewDomain();
  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(S_OK, QueryInto(domain.Get(), IID_IDispatch, &dispatch));
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  ScopedVariant result;
  // The interface id argument is reserved and must be IID_NULL. This refusal is Invoke's direct
  // return value, unlike the ones below, which arrive through the EXCEPINFO.
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
            dispatch->Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, &none, result.Receive(), nullptr,
                             nullptr));
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
  DISPID id = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id));

  struct Case {
    const wchar_t* member;
    WORD flags;
    UINT argumentCount;
    HRESULT number;
    const wchar_t* description;
  } cases[] = {
      {L"Init", DISPATCH_METHOD, 0, DISP_E_BADPARAMCOUNT, L"Init takes 1 argument (Url); 0 were given."},
      {L"Reset", DISPATCH_METHOD, 2, DISP_E_BADPARAMCOUNT, L"Reset takes no arguments; 2 were given."},
      {L"TypeNames", DISPATCH_METHOD, 3, DISP_E_BADPARAMCOUNT,
       L"TypeNames takes 0 to 2 arguments (sort, filter); 3 were given."},
      {L"Count", DISPATCH_PROPERTYPUT, 1, DISP_E_MEMBERNOTFOUND, L"Count cannot be set: it is read-only."},
      {L"SaveAs", DISPATCH_METHOD, 1, DISP_E_TYPEMISMATCH,
       L"SaveAs: argument 1 (name) must be a String; an Array cannot be converted to one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VARIANT arguments[3];
    // All three are filled, because argumentCount alone decides how many of them Invoke may read.
    for (VARIANT& a : arguments) a = Long(1);
    // Made in every round, though only the type mismatch case passes it. The VARIANT merely
    // borrows it and is never cleared, so the SafeArrayDestroy at the end of the round is the
    // single release.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (c.number == DISP_E_TYPEMISMATCH) {
      arguments[0].vt = VT_ARRAY | VT_VARIANT;
      arguments[0].parray = array;
    }
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {arguments, nullptr, c.argumentCount, 0};
    // A property put must name its value argument DISPID_PROPERTYPUT. The named argument is
    // included in cArgs, which is why the count of 1 stays as it is.
    if (c.flags == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &put;
      params.cNamedArgs = 1;
    }
    Exception exception;
    EXPECT_EQ(DISP_E_EXCEPTION, dispatch->Invoke(IdOf(dispatch.Get(), c.member), IID_NULL, 0,
                                                 c.flags, &params, result.Receive(),
                                                 &exception.info, nullptr));
    EXPECT_EQ(c.number, exception.info.scode);
    EXPECT_STREQ(c.description, exception.info.bstrDescription);
    SafeArrayDestroy(array);
  }
  // Without an EXCEPINFO the number itself comes back.
  DISPPARAMS three = {nullptr, nullptr, 0, 0};
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, dispatch->Invoke(IdOf(dispatch.Get(), L"Init"), IID_NULL, 0,
                                                   DISPATCH_METHOD, &three, result.Receive(),
                                                   nullptr, nullptr));
}

TEST_F(AutomationClient, TheSnapshotEnumeratesAndCopies) {
  auto domain = NewDomain();
  ComPtr<ITypeNames> names;
  ASSERT_EQ(S_OK, domain->TypeNames(Long(kvSortNatural), Missing(), names.Receive()));
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(S_OK, names->get__NewEnum(unknown.Receive()));
  ComPtr<IEnumVARIANT> items;
  ASSERT_EQ(S_OK, QueryInto(unknown.Get(), IID_IEnumVARIANT, &items));
  VARIANT batch[8];
  ULONG fetched = 0;
  EXPECT_EQ(S_OK, items->Next(2, batch, &fetched));
  EXPECT_EQ(2u, fetched);
  EXPECT_STREQ(L"Item9", batch[0].bstrVal);
  EXPECT_STREQ(L"Item10", batch[1].bstrVal);
  // Only the fetched entries may be cleared: the rest of batch was never initialized, and clearing
  // it would act on garbage.
  for (ULONG i = 0; i < fetched; ++i) VariantClear(&batch[i]);
  ComPtr<IEnumVARIANT> copy;
  // The copy is taken after two names, so it stands at _x, the third.
  ASSERT_EQ(S_OK, items->Clone(copy.Receive()));
  // Eight are asked for and three are left: the call delivers _x, item9 and item10, says S_FALSE,
  // and reports 3.
  EXPECT_EQ(S_FALSE, items->Next(8, batch, &fetched));
  EXPECT_EQ(3u, fetched);
  EXPECT_STREQ(L"item10", batch[2].bstrVal);
  for (ULONG i = 0; i < fetched; ++i) VariantClear(&batch[i]);
  EXPECT_EQ(S_FALSE, items->Next(1, batch, nullptr));
  // The count may be left out only when a single item is asked for; otherwise the caller could not
  // tell how many it got.
  EXPECT_EQ(E_POINTER, items->Next(2, batch, nullptr));
  // From position 2 the copy skips _x and item9 and delivers item10. That it still has items shows
  // that draining the original did not move it.
  EXPECT_EQ(S_OK, copy->Skip(2));
  EXPECT_EQ(S_OK, copy->Next(1, batch, nullptr));
  EXPECT_STREQ(L"item10", batch[0].bstrVal);
  VariantClear(&batch[0]);
  EXPECT_EQ(S_FALSE, copy->Skip(5));
  // Reset goes back to the start of the whole snapshot, not to the place where the copy was made.
  EXPECT_EQ(S_OK, copy->Reset());
  EXPECT_EQ(S_OK, copy->Next(1, batch, nullptr));
  EXPECT_STREQ(L"Item9", batch[0].bstrVal);
  VariantClear(&batch[0]);

  ScopedVariant array;
  ASSERT_EQ(S_OK, names->ToArray(array.Receive()));
  ASSERT_EQ(VT_ARRAY | VT_VARIANT, array.Type());
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(array.Get().parray, 1, &lower);
  SafeArrayGetUBound(array.Get().parray, 1, &upper);
  EXPECT_EQ(0, lower);
  EXPECT_EQ(4, upper);
  VARIANT item;
  VariantInit(&item);
  LONG at = 2;
  // SafeArrayGetElement gives a copy of the string, which needs its own VariantClear apart from
  // the array's.
  ASSERT_EQ(S_OK, SafeArrayGetElement(array.Get().parray, &at, &item));
  EXPECT_EQ(VT_BSTR, item.vt);
  EXPECT_STREQ(L"_x", item.bstrVal);
  VariantClear(&item);

  // The snapshot outlives its domain.
  domain.Reset();
  EXPECT_EQ(L"Item9,Item10,_x,item9,item10", Names(names.Get()));
}

TEST_F(AutomationClient, EventsComeThroughTheConnectionPoint) {
  auto domain = NewDomain();
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK, QueryInto(domain.Get(), IID_IConnectionPointContainer, &container));
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_IDispatch, point.Receive()));
  ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID__IKelvaneDomainEvents, point.Receive()));
  IID iid = GUID_NULL;
  EXPECT_EQ(S_OK, point->GetConnectionInterface(&iid));
  EXPECT_TRUE(IsEqualIID(DIID__IKelvaneDomainEvents, iid));
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(S_OK, container->EnumConnectionPoints(points.Receive()));
  ComPtr<IConnectionPoint> listed;
  ULONG fetched = 0;
  EXPECT_EQ(S_OK, points->Next(1, listed.Receive(), &fetched));
  EXPECT_EQ(point.Get(), listed.Get());
  // The enumerator lists exactly one connection point, the same pointer that FindConnectionPoint
  // returned.
  EXPECT_EQ(S_FALSE, points->Next(1, listed.Receive(), &fetched));

  ComPtr<IProvideClassInfo2> classInfo;
  ASSERT_EQ(S_OK, QueryInto(domain.Get(), IID_IProvideClassInfo2, &classInfo));
  GUID source = GUID_NULL;
  EXPECT_EQ(S_OK, classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
  EXPECT_TRUE(IsEqualGUID(DIID__IKelvaneDomainEvents, source));

  EventSink sink, plain;
  plain.answersDispatchOnly = true;
  DWORD cookie = 0, plainCookie = 0;
  ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));
  ASSERT_EQ(S_OK, point->Advise(&plain, &plainCookie));
  EXPECT_NE(cookie, plainCookie);
  long first = 0, second = 0;
  ASSERT_EQ(S_OK, domain->BeginCount(&first));
  ASSERT_EQ(S_OK, domain->BeginTypeNames(Missing(), Long(kvFilterLetters), &second));
  VARIANT_BOOL answered = VARIANT_FALSE;
  // Nothing in the test pumps messages, yet both answers must be in when this returns, and on this
  // very thread, as the thread check below shows.
  ASSERT_EQ(S_OK, domain->Wait(Long(kWaitMs), &answered));
  EXPECT_EQ(VARIANT_TRUE, answered);
  ASSERT_EQ(2u, sink.calls.size());
  EXPECT_EQ(1, sink.calls[0].member);
  EXPECT_EQ(first, sink.calls[0].request);
  EXPECT_EQ(S_OK, sink.calls[0].status);
  EXPECT_EQ(VT_I4, sink.calls[0].resultType);
  EXPECT_EQ(5, sink.calls[0].resultValue);
  EXPECT_EQ(second, sink.calls[1].request);
  EXPECT_EQ(VT_DISPATCH, sink.calls[1].resultType);
  EXPECT_EQ(0, sink.calls[1].resultValue);  // no name of Mixed is letters only
  EXPECT_EQ(GetCurrentThreadId(), sink.calls[0].thread);
  EXPECT_EQ(2u, plain.calls.size());

  EXPECT_EQ(S_OK, point->Unadvise(cookie));
  // A cookie is good for one Unadvise; the second use finds no connection.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
  EXPECT_EQ(S_OK, point->Unadvise(plainCookie));
  long refused = 0;
  // Both sinks are gone and no OnResult is set, so a request is refused at once and its number is
  // left at 0.
  EXPECT_EQ(static_cast<HRESULT>(0x8000000EL), domain->BeginReset(&refused));
  EXPECT_EQ(0, refused);

  ComPtr<IUnknown> notDispatch;
  // A stream serves as an object that has IUnknown but no IDispatch, so it cannot receive events.
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(notDispatch.Receive())));
  // A value other than 0, so the check below proves that a failed Advise overwrites the cookie.
  DWORD none = 7;
  EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(notDispatch.Get(), &none));
  EXPECT_EQ(0u, none);
  EXPECT_EQ(E_POINTER, point->Advise(nullptr, &none));
  point.Reset();
  listed.Reset();
  points.Reset();
  container.Reset();
  classInfo.Reset();
  domain.Reset();
  // Read after the last pointer to the object is released, so 1 means that neither the connections
  // nor the answers left a reference behind.
  EXPECT_EQ(1, sink.refs);
  EXPECT_EQ(1, plain.refs);
}

TEST_F(AutomationClient, BadInputGivesClearResults) {
  auto domain = NewDomain();
  EXPECT_EQ(E_POINTER, domain->get_Count(nullptr));
  EXPECT_EQ(E_POINTER, domain->get_Url(nullptr));
  EXPECT_EQ(E_POINTER, domain->TypeNames(Missing(), Missing(), nullptr));
  EXPECT_EQ(E_POINTER, domain->BeginCount(nullptr));
  EXPECT_EQ(E_POINTER, domain->Wait(Missing(), nullptr));
  ComPtr<ITypeNames> names;
  ASSERT_EQ(S_OK, domain->TypeNames(Missing(), Missing(), names.Receive()));
  EXPECT_EQ(E_POINTER, names->get_Item(Long(0), nullptr));
  ScopedBstr name;
  VARIANT huge;
  VariantInit(&huge);
  huge.vt = VT_R8;
  // 2 to the power 32: cut down to 32 bits it would become 0, a valid index. It must be refused,
  // not wrapped.
  huge.dblVal = 4294967296.0;
  EXPECT_EQ(DISP_E_BADINDEX, names->get_Item(huge, name.Receive()));
  // The smallest long, written as a subtraction because 2147483648 does not fit a long before the
  // minus sign applies.
  EXPECT_EQ(DISP_E_BADINDEX, names->get_Item(Long(-2147483647 - 1), name.Receive()));
  // A variable passed by reference, as VBScript does.
  VARIANT two = Long(2), byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_VARIANT;
  byRef.pvarVal = &two;
  EXPECT_EQ(S_OK, names->get_Item(byRef, name.Receive()));
  EXPECT_STREQ(L"Item9", name.Get());
  // A handler of no use, and none.
  ScopedVariant text;
  text.SetBstr(SysAllocString(L"handler"));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, domain->put_OnResult(text.Get()));
  VARIANT nothing;
  VariantInit(&nothing);
  nothing.vt = VT_DISPATCH;
  nothing.pdispVal = nullptr;
  // An object VARIANT with a null pointer is accepted and means no handler, which is why the next
  // request is refused.
  EXPECT_EQ(S_OK, domain->putref_OnResult(nothing));
  long request = 0;
  EXPECT_EQ(static_cast<HRESULT>(0x8000000EL), domain->BeginCount(&request));
  EXPECT_EQ(L"BeginCount: nobody would hear the answer. Set OnResult to an object or a function "
            L"first (or connect to the events).",
            TakeError().description);
  VARIANT_BOOL answered = VARIANT_FALSE;
  EXPECT_EQ(E_INVALIDARG, domain->Wait(Long(-1), &answered));
  // The refused request left nothing outstanding, so even a wait of zero reports that everything
  // is answered.
  EXPECT_EQ(S_OK, domain->Wait(Long(0), &answered));
  EXPECT_EQ(VARIANT_TRUE, answered);
  // Aggregation is refused.
  ComPtr<IUnknown> inner;
  // IID_IUnknown is the one interface that may be asked for when aggregating, so the refusal can
  // only be due to the outer object.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, CoCreateInstance(CLSID_KelvaneDomain, domain.Get(),
                                                    CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                    inner.ReceiveVoid()));
}

TEST_F(AutomationClient, ReleasingWithRequestsOutstandingLeavesNothing) {
  // Declared outside the block so that it outlives the object, which may still hold a reference
  // until it is released.
  EventSink sink;
  {
    auto domain = NewDomain();
    ASSERT_EQ(S_OK, domain->putref_OnResult(Object(&sink)));
    long request = 0;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(S_OK, domain->BeginTypeNames(Missing(), Missing(), &request));
  }
  // Kelvane answers what it accepted while it is released; nobody is called.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(0u, sink.calls.size());
  EXPECT_EQ(1, sink.refs);
  EXPECT_EQ(S_OK, ModuleCanUnload());
}

TEST_F(AutomationClient, AnswersInTheMultithreadedApartmentComeOnAPoolThread) {
  EventSink sink;
  DWORD caller = 0;
  RunInApartment(COINIT_MULTITHREADED, [&] {
    caller = GetCurrentThreadId();
    auto domain = NewDomain();
    ASSERT_EQ(S_OK, domain->putref_OnResult(Object(&sink)));
    long first = 0, second = 0;
    ASSERT_EQ(S_OK, domain->BeginCount(&first));
    ASSERT_EQ(S_OK, domain->BeginReset(&second));
    VARIANT_BOOL answered = VARIANT_FALSE;
    ASSERT_EQ(S_OK, domain->Wait(Long(kWaitMs), &answered));
    EXPECT_EQ(VARIANT_TRUE, answered);
    ASSERT_EQ(2u, sink.calls.size());
    EXPECT_EQ(first, sink.calls[0].request);
    EXPECT_EQ(5, sink.calls[0].resultValue);
    EXPECT_EQ(second, sink.calls[1].request);
    EXPECT_EQ(VT_EMPTY, sink.calls[1].resultType);
  });
  // Checked again because an ASSERT inside the lambda leaves only the lambda, and the next line
  // indexes the vector.
  ASSERT_EQ(2u, sink.calls.size());
  EXPECT_NE(caller, sink.calls[0].thread);
}

// A handler for the multithreaded apartment: it counts under a lock.
class CountingHandler : public EventSink {
 public:
  CountingHandler() { InitializeCriticalSection(&lock); }
  ~CountingHandler() { DeleteCriticalSection(&lock); }
  STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
    // Answers may come on several threads at once, and growing the vector in the base class is not
    // safe without the lock.
    EnterCriticalSection(&lock);
    const HRESULT hr =
        EventSink::Invoke(member, iid, locale, flags, params, result, exception, argError);
    LeaveCriticalSection(&lock);
    return hr;
  }
  CRITICAL_SECTION lock;
};

// Four threads of the multithreaded apartment make requests on one object at
// once: every request gets its own number and exactly one answer.
TEST_F(AutomationClient, ThreadsSharingOneObjectEachGetTheirAnswers) {
  CountingHandler handler;
  constexpr int kThreads = 4, kEach = 25;
  RunInApartment(COINIT_MULTITHREADED, [&] {
    auto domain = NewDomain();
    ASSERT_EQ(S_OK, domain->putref_OnResult(Object(&handler)));
    // Sized before any thread starts, because the threads keep pointers into it. Each writes only
    // its own slice: thread 2 has elements 50 to 74.
    std::vector<long> numbers(kThreads * kEach, 0);
    HANDLE threads[kThreads];
    struct Work {
      IKelvaneDomain* domain;
      long* numbers;
      static DWORD WINAPI Main(void* p) {
        Work* work = static_cast<Work*>(p);
        ComApartment apartment(COINIT_MULTITHREADED);
        for (int i = 0; i < kEach; ++i) {
          // A failure is stored as -1, which sorts to the front and breaks the comparison with 1
          // below.
          if (FAILED(work->domain->BeginCount(&work->numbers[i]))) work->numbers[i] = -1;
        }
        return 0;
      }
    } work[kThreads];
    for (int t = 0; t < kThreads; ++t) {
      work[t] = {domain.Get(), &numbers[t * kEach]};
      threads[t] = CreateThread(nullptr, 0, &Work::Main, &work[t], 0, nullptr);
      ASSERT_NE(nullptr, threads[t]);
    }
    // The threads must end first: only then have all 100 requests been made, so that the Wait
    // below covers them, and the threads use work and numbers, which belong to this lambda.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kThreads, threads, TRUE, kWaitMs));
    for (HANDLE thread : threads) CloseHandle(thread);
    VARIANT_BOOL answered = VARIANT_FALSE;
    ASSERT_EQ(S_OK, domain->Wait(Long(kWaitMs), &answered));
    EXPECT_EQ(VARIANT_TRUE, answered);
    std::vector<long> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, the numbers must be exactly 1 to 100, so a duplicate, a gap or a failed request
    // shows up.
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(static_cast<long>(i) + 1, sorted[i]);
  });
  ASSERT_EQ(static_cast<size_t>(kThreads * kEach), handler.calls.size());
  std::vector<long> heard;
  for (const auto& call : handler.calls) {
    EXPECT_EQ(5, call.resultValue);
    heard.push_back(call.request);
  }
  // Sorted because the order of answers is not fixed; the same run of 1 to 100 proves one answer
  // for each request.
  std::sort(heard.begin(), heard.end());
  for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(static_cast<long>(i) + 1, heard[i]);
}

// A handler that is slow to be let go on a thread other than its client's:
// the first such release waits a while for the client's check, so that a
// reference kept past an answer is still held when the client looks.
class SlowToLetGoHandler : public EventSink {
 public:
  STDMETHODIMP_(ULONG) Release() override {
    // Waits only once an answer has been recorded, only off the client's thread, and only the
    // first time, as InterlockedExchange returns the former value. The reference is dropped after
    // the wait, so it still counts meanwhile.
    if (!calls.empty() && GetCurrentThreadId() != client && !InterlockedExchange(&waited, 1))
      WaitForSingleObject(checked.Get(), 500);
    return EventSink::Release();
  }
  DWORD client = 0;
  LONG waited = 0;
  // A manual-reset event that starts unsignaled; once set it stays set, so a release that comes
  // after the client's check does not wait.
  ScopedHandle checked{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Once a wait has said that every answer is in and the client has let go of
// the object, the object holds nothing of the client's: the client may
// destroy its handler, whichever thread delivered the answers.
TEST_F(AutomationClient, AWaitedAnswerLeavesTheHandlerLetGo) {
  SlowToLetGoHandler handler;
  RunInApartment(COINIT_MULTITHREADED, [&] {
    // Set before the handler is handed over, because Release compares against it.
    handler.client = GetCurrentThreadId();
    auto domain = NewDomain();
    ASSERT_EQ(S_OK, domain->putref_OnResult(Object(&handler)));
    long request = 0;
    ASSERT_EQ(S_OK, domain->BeginCount(&request));
    VARIANT_BOOL answered = VARIANT_FALSE;
    ASSERT_EQ(S_OK, domain->Wait(Long(kWaitMs), &answered));
    EXPECT_EQ(VARIANT_TRUE, answered);
    domain.Reset();
    // A pool thread still holding its reference would be held up in Release and make this 2.
    // Setting the event afterwards lets such a thread go on without using up its 500 milliseconds.
    EXPECT_EQ(1, handler.refs);
    SetEvent(handler.checked.Get());
  });
  ASSERT_EQ(1u, handler.calls.size());
  EXPECT_NE(handler.client, handler.calls[0].thread);
}

TEST_F(AutomationClient, NothingIsLeftBehind) {
  {
    auto domain = NewDomain();
    ComPtr<ITypeNames> names;
    ASSERT_EQ(S_OK, domain->TypeNames(Missing(), Missing(), names.Receive()));
    ComPtr<IUnknown> items;
    ASSERT_EQ(S_OK, names->get__NewEnum(items.Receive()));
    // The object, the collection and the enumerator are alive here, so the module must refuse;
    // once the block has released them it must agree.
    EXPECT_EQ(S_FALSE, ModuleCanUnload());
  }
  EXPECT_EQ(S_OK, ModuleCanUnload());
}

}  // namespace
