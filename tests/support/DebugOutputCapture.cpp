#include "tests/support/DebugOutputCapture.h"

#include <mutex>

namespace {

// Raised by OutputDebugStringA (and by OutputDebugStringW, after widening to
// narrow text, on the systems we test on): [0] length with the null, [1] text.
constexpr DWORD kDebugPrint = 0x40010006;
// Raised first by newer systems' OutputDebugStringW: [1] is the wide text.
constexpr DWORD kDebugPrintWide = 0x4001000A;

std::mutex g_mutex;
std::vector<std::wstring> g_pieces;

std::wstring Widen(const char* text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(n - 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
  return wide;
}

LONG CALLBACK Catch(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != kDebugPrint && record->ExceptionCode != kDebugPrintWide)
    return EXCEPTION_CONTINUE_SEARCH;
  const ULONG_PTR text = record->NumberParameters >= 2 ? record->ExceptionInformation[1] : 0;
  std::wstring piece;
  if (text && record->ExceptionCode == kDebugPrintWide)
    piece = reinterpret_cast<const wchar_t*>(text);
  else if (text)
    piece = Widen(reinterpret_cast<const char*>(text));
  std::lock_guard<std::mutex> hold(g_mutex);
  g_pieces.push_back(piece);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

DebugOutputCapture::DebugOutputCapture() {
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_pieces.clear();
  }
  handler_ = AddVectoredExceptionHandler(1, Catch);
}

DebugOutputCapture::~DebugOutputCapture() {
  if (handler_) RemoveVectoredExceptionHandler(handler_);
}

std::vector<std::wstring> DebugOutputCapture::Pieces() const {
  std::lock_guard<std::mutex> hold(g_mutex);
  return g_pieces;
}
