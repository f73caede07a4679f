#pragma once
// VARIANTs of every kind but a string (a plain VT_BSTR with a text), for the
// calls that take a string and must refuse the rest. What they point to
// belongs to this object and is watched: the text "3\tA\t" (a count and a
// name list alike), a SAFEARRAY holding it, a VARIANT lending it and an
// IDispatch that counts its references. So a test can tell that a call
// neither changed nor freed what it was given.
#include <windows.h>
#include <oleauto.h>

#include <vector>

class NonStringVariants {
 public:
  struct Kind {
    const char* name;
    VARIANT value;
  };

  NonStringVariants();
  ~NonStringVariants();
  NonStringVariants(const NonStringVariants&) = delete;
  NonStringVariants& operator=(const NonStringVariants&) = delete;

  const std::vector<Kind>& Kinds() const { return kinds_; }
  // The kinds that own nothing, as a controller may answer with them (an
  // answer's VARIANT is the receiver's to clear).
  std::vector<Kind> KindsThatOwnNothing() const;
  // Fails the test unless the text, the array's element and the dispatch
  // object's single reference are as they were made.
  void ExpectUntouched() const;
  BSTR Text() const { return text_; }

 private:
  class CountingDispatch : public IDispatch {
   public:
    LONG Refs() const { return refs_; }
    STDMETHOD(QueryInterface)(REFIID, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
      return E_NOTIMPL;
    }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
      return E_NOTIMPL;
    }

   private:
    volatile LONG refs_ = 1;
  };

  BSTR text_ = nullptr;
  BSTR textPointer_ = nullptr;  // what the by-reference kind points at
  SAFEARRAY* array_ = nullptr;
  VARIANT inner_;
  CountingDispatch dispatch_;
  std::vector<Kind> kinds_;
};
