/*
 * Emits the template code that the header's extern declarations keep other includers from
 * instantiating.
 */
#include "enumerator/TypeNameEnum.h"

template class TavEnumImpl<IEnumTypeNames, &IID_IEnumTypeNames, wchar_t*, _TavCopyBSTR,
                           _TavSortBSTR, _TavFilterBSTR>;
template class CComObject<TypeNameEnum>;
