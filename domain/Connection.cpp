/*
 * Builds counted connection records and routes commands to their components. New copies the texts,
 * Take then fills in the components, and WithUrl chains both into a second record sharing them.
 */
#include "domain/Connection.h"

#include <new>
#include <utility>

ComPtr<Connection> Connection::New(const wchar_t* url, const wchar_t* controllerName) {
  ComPtr<Connection> made(new (std::nothrow) Connection());
  if (!made || !made->m_url.Assign(url) || !made->m_controllerName.Assign(controllerName))
    return ComPtr<Connection>();
  return made;
}

ComPtr<Connection> Connection::WithUrl(const wchar_t* url) const {
  ComPtr<Connection> made = New(url, m_controllerName.Get());
  // Braces follow ConnectionParts' member order, not Connection's; copying leaves this record
  // intact for requests still using it.
  if (made) made->Take({m_domainObject, m_commandService, m_controllerObject});
  return made;
}

void Connection::Take(ConnectionParts&& parts) {
  m_domainObject = std::move(parts.domainObject);
  m_controllerObject = std::move(parts.controllerObject);
  m_commandService = std::move(parts.commandService);
}

ULONG Connection::Release() {
  const LONG left = InterlockedDecrement(&m_refs);
  // The result comes from the local, since m_refs is gone after the delete.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

namespace {

template <class Interface>
HRESULT SendTo(IUnknown* object, TavInParams* rip, TavOutParams* out, BSTR verb, BSTR url,
               BSTR attribute, BSTR argument) {
  // Valid only if `object` was converted from this same Interface, so Target must pair them
  // correctly.
  return static_cast<Interface*>(object)->SendCommand(rip, out, verb, url, attribute, argument);
}

}  // namespace

ResolvedTarget Connection::Target(CommandTarget target) const {
  if (target == CommandTarget::kDomainObject)
    return {m_domainObject.Get(), &SendTo<ITavDomainObject>};
  return {m_commandService.Get(), &SendTo<ITavCommandService>};
}
