#pragma once
// KelvaneDomain (Kelvane.Automation): one Kelvane object behind a dual
// interface of automation types, for scripts and every other automation
// client. It creates Kelvane through COM, as any client does, on first use.
// KelvaneDomain.cpp holds its creation and synchronous members,
// DomainErrors.cpp what it raises and remembers, DomainAnswers.cpp the
// Begin requests and the delivery of their answers.
#include <windows.h>
#include <ocidl.h>

#include "automation/Dispatch.h"
#include "automation/EventPoint.h"
#include "automation/ResultBook.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"
#include "kelvaneauto.h"

class CKelvaneDomain : public CComObjectRootEx<CComMultiThreadModel>,
                       public DispatchImpl<IKelvaneDomain, &IID_IKelvaneDomain>,
                       public ISupportErrorInfo,
                       public IConnectionPointContainer,
                       public IProvideClassInfo2,
                       private AnswerTaker {
 public:
  BEGIN_COM_MAP(CKelvaneDomain)
  COM_INTERFACE_ENTRY(IKelvaneDomain)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  COM_INTERFACE_ENTRY(IConnectionPointContainer)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  COM_INTERFACE_ENTRY(IProvideClassInfo)
  END_COM_MAP()

  CKelvaneDomain() : m_events(this) {}

  // The class factory's creator: standalone only (no aggregation).
  static HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID riid, void** ppv);
  static void ObjectMain(bool starting);

  HRESULT FinalConstruct();
  void FinalRelease();

  // IKelvaneDomain
  STDMETHOD(Init)(BSTR url) override;
  STDMETHOD(get_Url)(BSTR* url) override;
  STDMETHOD(get_Count)(long* count) override;
  STDMETHOD(TypeNames)(VARIANT sort, VARIANT filter, ITypeNames** names) override;
  STDMETHOD(SaveAs)(BSTR name) override;
  STDMETHOD(Reset)() override;
  STDMETHOD(get_LastError)(BSTR* text) override;
  STDMETHOD(BeginCount)(long* request) override;
  STDMETHOD(BeginTypeNames)(VARIANT sort, VARIANT filter, long* request) override;
  STDMETHOD(BeginSaveAs)(BSTR name, long* request) override;
  STDMETHOD(BeginReset)(long* request) override;
  STDMETHOD(get_OnResult)(VARIANT* handler) override;
  STDMETHOD(put_OnResult)(VARIANT handler) override;
  STDMETHOD(putref_OnResult)(VARIANT handler) override;
  STDMETHOD(Wait)(VARIANT milliseconds, VARIANT_BOOL* answered) override;

  // ISupportErrorInfo
  STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override;

  // IConnectionPointContainer
  STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** points) override;
  STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** point) override;

  // IProvideClassInfo2
  STDMETHOD(GetClassInfo)(ITypeInfo** info) override;
  STDMETHOD(GetGUID)(DWORD kind, GUID* guid) override;

 private:
  // AnswerTaker
  bool TryAddRef() override;
  void ReleaseRef() override;
  void DeliverReady() override;

  // Raises a refusal of the wrapper's own through IKelvaneDomain.
  static HRESULT RaiseDomain(HRESULT hr, const wchar_t* description);
  HRESULT GetKelvane(ComPtr<IKelvane>* kelvane);
  // Raises Kelvane's failure `hr`: its trace is the description and
  // becomes LastError.
  HRESULT RaiseKelvane(IKelvane* kelvane, HRESULT hr);
  HRESULT RaiseSaveAs(IKelvane* kelvane, HRESULT hr, BSTR name);
  HRESULT RememberTrace(IKelvane* kelvane);
  void RememberText(const VARIANT& text);
  HRESULT MakeCollection(IEnumTypeNames* names, long count, int sort, int filter,
                         ITypeNames** collection);
  HRESULT Begin(RequestKind kind, int sort, int filter, BSTR name, long* request);
  HRESULT SetHandler(const VARIANT& handler);
  HRESULT Unpack(IKelvane* kelvane, const Answer& answer, VARIANT* result);

  ComPtr<IKelvane> m_kelvane;   // made on first use; under the root's lock
  ScopedBstr m_url;             // under the root's lock
  ScopedBstr m_lastError;       // under the root's lock
  ComPtr<IDispatch> m_handler;  // under the root's lock
  ComPtr<CResultBook> m_book;
  CEventPoint m_events;
};
