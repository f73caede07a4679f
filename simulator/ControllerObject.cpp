/*
 * Ties the object to the first controller opened through it and makes command services for that
 * one. InitController opens without holding the lock, since that touches the disk, and takes it
 * again to publish the result. If two threads both open a controller, the first to publish wins
 * and the other's is released.
 */
#include "simulator/ControllerObject.h"

#include "simulator/CommandTargets.h"
#include "simulator/Failure.h"

// Returns a counted copy, so the caller can go on using the controller after the lock is released.
ComPtr<Controller> CTavControllerObject::OpenedController() {
  CritSecLock lock(m_critsec);
  return m_controller;
}

namespace {

HRESULT CheckSameController(const Controller& opened, const wchar_t* name, ScopedBstr* error) {
  // The comparison is case-sensitive: after "PLC1", the name "plc1" is refused, and so is a null
  // name.
  if (name && wcscmp(name, opened.Name()) == 0) return S_OK;
  return Fail(error, E_UNEXPECTED,
              {L"the controller object is already open for controller \"", opened.Name(), L"\""});
}

}  // namespace

STDMETHODIMP CTavControllerObject::InitController(BSTR controllerName) {
  ScopedBstr error;
  ComPtr<Controller> opened = OpenedController();
  HRESULT hr = opened ? CheckSameController(*opened.Get(), controllerName, &error)
                      : Controller::Open(controllerName, &opened, &error);
  if (SUCCEEDED(hr)) {
    CritSecLock lock(m_critsec);
    if (!m_controller) {
      m_controller = opened;
    } else if (m_controller.Get() != opened.Get()) {
      // Another thread opened a controller first: the same rule applies.
      hr = CheckSameController(*m_controller.Get(), controllerName, &error);
    }
  }
  if (FAILED(hr)) m_errors.Store(&error);
  return hr;
}

STDMETHODIMP CTavControllerObject::CreateServiceObject(IUnknown** ppServiceObject) {
  if (!ppServiceObject) return E_POINTER;
  *ppServiceObject = nullptr;
  ComPtr<Controller> opened = OpenedController();
  if (!opened) {
    ScopedBstr error;
    Fail(&error, E_UNEXPECTED, {L"no controller is open: InitController first"});
    m_errors.Store(&error);
    return E_UNEXPECTED;
  }
  return CreateCommandTarget<CTavCommandService>(opened.Get(), IID_IUnknown,
                                                 reinterpret_cast<void**>(ppServiceObject));
}
