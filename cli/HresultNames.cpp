/*
 * Turns an HRESULT into text for diagnostics and picks out the codes that mean a lost server
 * process. DescribeHresult writes the hex number, looks the whole value up in kNames and, only on
 * a miss, takes a Win32 failure apart and looks its code up in kWin32Names. JsonSetFailure splits
 * the result at its first blank, so the number must stay first and hold no blank.
 */
#include "cli/HresultNames.h"

#include <cwchar>

#include <winerror.h>

namespace {

struct Name {
  HRESULT hr;
  const wchar_t* name;
};

// The operand of # is not macro-expanded, so the text is the spelling, such as E_FAIL, while the
// cast receives the value.
#define KELVANE_NAME(code) {static_cast<HRESULT>(code), L## #code}
const Name kNames[] = {
    KELVANE_NAME(S_OK),
    KELVANE_NAME(S_FALSE),
    KELVANE_NAME(E_NOTIMPL),
    KELVANE_NAME(E_NOINTERFACE),
    KELVANE_NAME(E_POINTER),
    KELVANE_NAME(E_ABORT),
    KELVANE_NAME(E_FAIL),
    KELVANE_NAME(E_UNEXPECTED),
    KELVANE_NAME(E_ACCESSDENIED),
    KELVANE_NAME(E_HANDLE),
    KELVANE_NAME(E_OUTOFMEMORY),
    KELVANE_NAME(E_INVALIDARG),
    KELVANE_NAME(CLASS_E_NOAGGREGATION),
    KELVANE_NAME(CLASS_E_CLASSNOTAVAILABLE),
    KELVANE_NAME(REGDB_E_CLASSNOTREG),
    KELVANE_NAME(REGDB_E_READREGDB),
    KELVANE_NAME(REGDB_E_KEYMISSING),
    KELVANE_NAME(CO_E_CLASSSTRING),
    KELVANE_NAME(CO_E_NOTINITIALIZED),
    KELVANE_NAME(CO_E_DLLNOTFOUND),
    KELVANE_NAME(CO_E_ERRORINDLL),
    KELVANE_NAME(CO_E_SERVER_EXEC_FAILURE),
    KELVANE_NAME(RPC_E_CHANGED_MODE),
    KELVANE_NAME(RPC_E_DISCONNECTED),
    KELVANE_NAME(RPC_E_SERVER_DIED),
    KELVANE_NAME(RPC_E_SERVER_DIED_DNE),
};
#undef KELVANE_NAME

// Here hr holds the bare Win32 code, 2 for ERROR_FILE_NOT_FOUND, so the table needs its own
// lookup: in kNames a bare 1 already means S_FALSE.
#define KELVANE_WIN32(code) {static_cast<HRESULT>(code), L## #code}
const Name kWin32Names[] = {
    KELVANE_WIN32(ERROR_FILE_NOT_FOUND),
    KELVANE_WIN32(ERROR_PATH_NOT_FOUND),
    KELVANE_WIN32(ERROR_ACCESS_DENIED),
    KELVANE_WIN32(ERROR_NOT_ENOUGH_MEMORY),
    KELVANE_WIN32(ERROR_INVALID_DATA),
    KELVANE_WIN32(ERROR_OUTOFMEMORY),
    KELVANE_WIN32(ERROR_WRITE_FAULT),
    KELVANE_WIN32(ERROR_SHARING_VIOLATION),
    KELVANE_WIN32(ERROR_FILE_EXISTS),
    KELVANE_WIN32(ERROR_DISK_FULL),
    KELVANE_WIN32(ERROR_BROKEN_PIPE),
    KELVANE_WIN32(ERROR_NO_DATA),
    KELVANE_WIN32(ERROR_PIPE_NOT_CONNECTED),
    KELVANE_WIN32(ERROR_INVALID_NAME),
    KELVANE_WIN32(ERROR_BAD_PATHNAME),
    KELVANE_WIN32(ERROR_MOD_NOT_FOUND),
    KELVANE_WIN32(ERROR_ALREADY_EXISTS),
    KELVANE_WIN32(ERROR_FILENAME_EXCED_RANGE),
    KELVANE_WIN32(ERROR_FILE_TOO_LARGE),
    KELVANE_WIN32(ERROR_TIMEOUT),
    KELVANE_WIN32(ERROR_NO_UNICODE_TRANSLATION),
    KELVANE_WIN32(ERROR_NOT_FOUND),
    KELVANE_WIN32(RPC_S_SERVER_UNAVAILABLE),
    KELVANE_WIN32(RPC_S_CALL_FAILED),
    KELVANE_WIN32(RPC_S_CALL_FAILED_DNE),
};
#undef KELVANE_WIN32

}  // namespace

void DescribeHresult(HRESULT hr, WideText* out) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  const unsigned long code = static_cast<unsigned long>(hr);
  out->Restart();
  out->Append(L"0x");
  for (int shift = 28; shift >= 0; shift -= 4) out->Append(kHex[(code >> shift) & 0xF]);
  for (const Name& n : kNames) {
    if (n.hr == hr) {
      out->Append(L' ').Append(n.name);
      return;
    }
  }
  // 0x80070002 has the Win32 facility and code 2, which reads
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). E_ACCESSDENIED (0x80070005) has that facility too,
  // but kNames has answered for it by now, so it keeps its short name.
  if (HRESULT_FACILITY(hr) == FACILITY_WIN32 && FAILED(hr)) {
    const long win32 = HRESULT_CODE(hr);
    out->Append(L" HRESULT_FROM_WIN32(");
    const Name* named = nullptr;
    for (const Name& n : kWin32Names) {
      if (n.hr == win32) named = &n;
    }
    if (named) {
      out->Append(named->name);
    } else {
      out->AppendDecimal(static_cast<unsigned long>(win32));  // HRESULT_CODE is never negative
    }
    out->Append(L')');
    return;
  }
  out->Append(L" (no name)");
}

// The RPC_E_ codes are HRESULTs as they stand; the RPC_S_ ones are plain Win32 codes and match
// only once wrapped.
bool MeansServerGone(HRESULT hr) {
  return hr == RPC_E_DISCONNECTED || hr == RPC_E_SERVER_DIED || hr == RPC_E_SERVER_DIED_DNE ||
         hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) || hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) ||
         hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE);
}
