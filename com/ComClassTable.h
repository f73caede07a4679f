#pragma once
// The class table: one entry per creatable class of a module, with what the
// module needs to make, cache and register that class.
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <cstddef>

// Makes an instance of a class: standalone without an outer unknown, the
// inner object of an aggregate with one.
typedef HRESULT(WINAPI* ComInstanceCreator)(IUnknown* outer, REFIID riid, void** ppv);
// Makes a class object bound to an instance creator.
typedef HRESULT (*ComClassObjectCreator)(ComInstanceCreator instanceCreator, REFIID riid,
                                         void** ppv);

// A component category: its identifier and the description that category
// browsers show for it (in US English).
struct ComCategory {
  const GUID* id;
  const wchar_t* description;
};

struct ComClassEntry {
  const CLSID* clsid;
  // Runs the class's registry script: true writes it, false removes it.
  HRESULT (*updateRegistry)(bool doRegister);
  ComClassObjectCreator createClassObject;
  ComInstanceCreator createInstance;
  // Made on first demand and kept for the life of the module; written only
  // under the class-table lock.
  std::atomic<IUnknown*> classObject;
  // The component categories the class implements.
  const ComCategory* implementedCategories;
  ULONG implementedCategoryCount;
  // Called with true at start-up and with false at shut-down.
  void (*objectMain)(bool starting);
};
