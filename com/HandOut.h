#pragma once
// The one way a newly made COM object reaches its first holder. An object is
// made with a reference count of 0 (ConstructComObject): until a
// QueryInterface hands it out nobody holds it, so any failure on the way
// destroys it directly, never by Release. A std::unique_ptr holds it until
// then:
//   std::unique_ptr<CComObject<X>> object;
//   RETURN_IF_FAILED(MakeUnhanded(&object));
//   ... set it up; a failure here destroys it ...
//   return HandOut(&object, riid, ppv);
#include <windows.h>

#include <memory>
#include <utility>

#include "com/ComObjectRoot.h"

// Makes an Object through its static CreateInstance(args..., &object); a
// failure is a failure code (never S_FALSE) and leaves `made` empty.
template <class Object, class... Args>
HRESULT MakeUnhanded(std::unique_ptr<Object>* made, Args&&... args) {
  made->reset();
  Object* raw = nullptr;
  const HRESULT hr = Object::CreateInstance(std::forward<Args>(args)..., &raw);
  if (hr != S_OK || !raw) return hr != S_OK ? CreationFailure(hr) : E_UNEXPECTED;
  made->reset(raw);
  return S_OK;
}

// Hands the object out as `riid` through its QueryInterface, which takes the
// first reference. Anything but S_OK destroys the object, leaves *ppv null
// and is returned as the query gave it.
template <class Object>
HRESULT HandOut(std::unique_ptr<Object>* object, REFIID riid, void** ppv) {
  const HRESULT hr = (*object)->QueryInterface(riid, ppv);
  if (hr != S_OK) {
    *ppv = nullptr;
    object->reset();
    return hr;
  }
  object->release();  // the holder's reference keeps it now
  return S_OK;
}
