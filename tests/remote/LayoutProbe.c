/* What a compiled client depends on: the sizes and field offsets of the
 * records and every method's vtable slot. Compiled once against the public
 * header and once against the proxy build's, the two objects must be the
 * same bytes. */
#include <stddef.h>

#include KELVANE_HEADER

/* Turns the binary layout of a header into one constant array of numbers, all computed by the
   compiler, so that nothing has to run. KELVANE_HEADER, defined by the build with its quotes or
   angle brackets, chooses the header to measure. SLOT gives the byte offset of a method's pointer
   in the C vtable structure: a method directly after the three of IUnknown is at 12 with 4-byte
   pointers and at 24 with 8-byte ones. */
#define SLOT(vtbl, method) offsetof(vtbl, method)

/* The numbers carry no names, so an entry is known by its position alone. Offsets stand beside
   sizes because two fields of equal size that change places leave the size as it was, while a
   field added at the end may move only the size. In C a const array at file scope has external
   linkage, so it is emitted into the object although no code reads it. */
const size_t kelvane_layout[] = {
    sizeof(TavInParams), offsetof(TavInParams, riid), offsetof(TavInParams, pCallback),
    offsetof(TavInParams, callType), offsetof(TavInParams, timeOut),
    offsetof(TavInParams, userDef), offsetof(TavInParams, reserved), offsetof(TavInParams, cid),
    sizeof(TavOutParams), offsetof(TavOutParams, status), offsetof(TavOutParams, data),
    offsetof(TavOutParams, userDef), offsetof(TavOutParams, reserved),
    sizeof(TavRetrievalParams), offsetof(TavRetrievalParams, mark),
    offsetof(TavRetrievalParams, cursor), offsetof(TavRetrievalParams, noOfElts),
    offsetof(TavRetrievalParams, bLast), sizeof(TavRetrievalCursor),
    sizeof(TavEventParams), offsetof(TavEventParams, riid), offsetof(TavEventParams, pSink),
    offsetof(TavEventParams, subscriptionType), offsetof(TavEventParams, pollTime),
    offsetof(TavEventParams, userDef), offsetof(TavEventParams, containData),
    sizeof(TavCallType), sizeof(TavContainData),
    sizeof(IEnumTypeNamesVtbl), SLOT(IEnumTypeNamesVtbl, RemNext), SLOT(IEnumTypeNamesVtbl, Skip),
    SLOT(IEnumTypeNamesVtbl, Reset), SLOT(IEnumTypeNamesVtbl, Clone),
    SLOT(IEnumTypeNamesVtbl, Sort), SLOT(IEnumTypeNamesVtbl, Filter),
    SLOT(IEnumTypeNamesVtbl, UnFilter),
    sizeof(IKelvaneVtbl), SLOT(IKelvaneVtbl, Init), SLOT(IKelvaneVtbl, GetAllTypeNames),
    SLOT(IKelvaneVtbl, UnpackTypeNames), SLOT(IKelvaneVtbl, GetNoOfTypes),
    SLOT(IKelvaneVtbl, UnpackNoOfTypes), SLOT(IKelvaneVtbl, SaveAs), SLOT(IKelvaneVtbl, Reset),
    sizeof(ITavHelperBaseVtbl), SLOT(ITavHelperBaseVtbl, GetLastErrorInfo),
    SLOT(ITavHelperBaseVtbl, SetLastErrorInfo),
    sizeof(ITavSubscribeVtbl), SLOT(ITavSubscribeVtbl, Subscribe),
    SLOT(ITavSubscribeVtbl, Unsubscribe),
    sizeof(ITavControllerObjectVtbl), SLOT(ITavControllerObjectVtbl, InitController),
    SLOT(ITavControllerObjectVtbl, CreateServiceObject),
    sizeof(ITavCommandServiceVtbl), SLOT(ITavCommandServiceVtbl, Ping),
    SLOT(ITavCommandServiceVtbl, SendCommand),
    sizeof(ITavUrlBinderVtbl), SLOT(ITavUrlBinderVtbl, BindUrl),
    sizeof(ITavDomainObjectVtbl), SLOT(ITavDomainObjectVtbl, SendCommand),
    sizeof(ITavErrorSourceVtbl), SLOT(ITavErrorSourceVtbl, GetErrorText),
    sizeof(ITavCallbackVtbl), SLOT(ITavCallbackVtbl, OnResult),
    sizeof(ITavBaseVtbl), SLOT(ITavBaseVtbl, GetBaseErrorInfo),
    sizeof(ITavEnumInternalVtbl), SLOT(ITavEnumInternalVtbl, GetItems),
};
