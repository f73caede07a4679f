// The public header as a 64-bit client compiles it. Windows on x64 is LLP64:
// pointers are 8 bytes and 8-byte aligned, `long` and `unsigned long` stay 4
// bytes, an enumeration is 4 bytes, and VARIANT is 24 bytes (an 8-byte head,
// then a 16-byte union whose widest member is a record: two pointers). Every
// figure below follows from those rules alone.
//
// At run time the program prints the identifiers of the 64-bit GUID library
// and the class that the ProgID names in the registry, for the test to check.
#include <windows.h>
#include <objbase.h>

#include <cstddef>
#include <cstdio>

#include "kelvane.h"

extern "C" int kelvane_c_layouts_checked(void);  // Header64.c: the same header as C

static_assert(sizeof(void*) == 8 && sizeof(unsigned long) == 4, "an LLP64 target");
static_assert(sizeof(VARIANT) == 24 && alignof(VARIANT) == 8, "VARIANT on x64");

// Two pointers (0, 8), then five 4-byte fields (16 to 32): 36 bytes, rounded
// up to the pointers' alignment.
static_assert(offsetof(TavInParams, riid) == 0 && offsetof(TavInParams, pCallback) == 8 &&
                  offsetof(TavInParams, callType) == 16 && offsetof(TavInParams, timeOut) == 20 &&
                  offsetof(TavInParams, userDef) == 24 && offsetof(TavInParams, reserved) == 28 &&
                  offsetof(TavInParams, cid) == 32,
              "TavInParams fields on x64");
static_assert(sizeof(TavInParams) == 40 && alignof(TavInParams) == 8, "TavInParams on x64");
static_assert(sizeof(TavCallType) == 4 && sizeof(TavContainData) == 4, "enumerations on x64");

// A 4-byte status, 4 bytes of padding before the 8-aligned VARIANT (8 to 32),
// two 4-byte fields: 40 bytes.
static_assert(offsetof(TavOutParams, status) == 0 && offsetof(TavOutParams, data) == 8 &&
                  offsetof(TavOutParams, userDef) == 32 && offsetof(TavOutParams, reserved) == 36,
              "TavOutParams fields on x64");
static_assert(sizeof(TavOutParams) == 40 && alignof(TavOutParams) == 8, "TavOutParams on x64");

// Only 4-byte fields: the same 16 and 28 bytes as anywhere.
static_assert(sizeof(TavRetrievalCursor) == 16 && alignof(TavRetrievalCursor) == 4,
              "TavRetrievalCursor on x64");
static_assert(offsetof(TavRetrievalParams, mark) == 0 && offsetof(TavRetrievalParams, cursor) == 4 &&
                  offsetof(TavRetrievalParams, noOfElts) == 20 &&
                  offsetof(TavRetrievalParams, bLast) == 24 && sizeof(TavRetrievalParams) == 28 &&
                  alignof(TavRetrievalParams) == 4,
              "TavRetrievalParams on x64");

// Two pointers (0, 8), four 4-byte fields (16 to 28): 32 bytes.
static_assert(offsetof(TavEventParams, riid) == 0 && offsetof(TavEventParams, pSink) == 8 &&
                  offsetof(TavEventParams, subscriptionType) == 16 &&
                  offsetof(TavEventParams, pollTime) == 20 && offsetof(TavEventParams, userDef) == 24 &&
                  offsetof(TavEventParams, containData) == 28 && sizeof(TavEventParams) == 32 &&
                  alignof(TavEventParams) == 8,
              "TavEventParams on x64");

namespace {

void Print(const char* name, REFGUID guid) {
  wchar_t text[40];
  if (StringFromGUID2(guid, text, 40) == 0) text[0] = L'\0';
  std::printf("%s %ls\n", name, text);
}

}  // namespace

int main() {
  if (!kelvane_c_layouts_checked()) return 1;
  Print("CLSID_Kelvane", CLSID_Kelvane);
  Print("LIBID_KELVANELib", LIBID_KELVANELib);
  Print("IID_IKelvane", IID_IKelvane);
  Print("IID_ITavCallback", IID_ITavCallback);
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  CLSID registered = {};
  const HRESULT hr = CLSIDFromProgID(L"Kelvane.Kelvane", &registered);
  if (SUCCEEDED(hr)) {
    Print("Kelvane.Kelvane", registered);
  } else {
    std::printf("Kelvane.Kelvane 0x%08lX\n", static_cast<unsigned long>(hr));
  }
  CoUninitialize();
  return 0;
}
