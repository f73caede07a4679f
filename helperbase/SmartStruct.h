#pragma once
// CSmartStruct<TavOutParams>: the result record of one request. Zeroed when
// made, cleared when it goes, so no result outlives its request.
#include <cstring>

#include <windows.h>
#include <oleauto.h>

#include "kelvane.h"

template <class T>
class CSmartStruct;

template <>
class CSmartStruct<TavOutParams> : public TavOutParams {
 public:
  CSmartStruct() { std::memset(static_cast<TavOutParams*>(this), 0, sizeof(TavOutParams)); }
  virtual ~CSmartStruct() { Clear(); }
  CSmartStruct(const CSmartStruct&) = delete;
  CSmartStruct& operator=(const CSmartStruct&) = delete;

  // Frees data the standard way (leaving VT_EMPTY) and zeroes the rest.
  void Clear() {
    VariantClear(&data);
    status = S_OK;
    userDef = 0;
    reserved = 0;
  }
};
