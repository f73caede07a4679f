#pragma once
// The enumerator that hands a domain's type names to clients.
#include "com/ComObject.h"
#include "enumerator/CopyPolicy.h"
#include "enumerator/FilterPolicy.h"
#include "enumerator/SortPolicy.h"
#include "enumerator/TavEnum.h"
#include "kelvane.h"

typedef TavEnumImpl<IEnumTypeNames, &IID_IEnumTypeNames, wchar_t*, _TavCopyBSTR, _TavSortBSTR,
                    _TavFilterBSTR>
    TypeNameEnumImpl;
typedef TavEnum<IEnumTypeNames, &IID_IEnumTypeNames, wchar_t*, _TavCopyBSTR, _TavSortBSTR,
                _TavFilterBSTR, CComMultiThreadModel>
    TypeNameEnum;
// The class that is created: CreateInstance gives one with a count of 0.
typedef CComObject<TypeNameEnum> TypeNameEnumObject;

// Compiled once, in TypeNameEnum.cpp.
extern template class TavEnumImpl<IEnumTypeNames, &IID_IEnumTypeNames, wchar_t*, _TavCopyBSTR,
                                  _TavSortBSTR, _TavFilterBSTR>;
extern template class CComObject<TypeNameEnum>;
