#include "cli/Output.h"

#include <new>

namespace {

HANDLE Handle(Stream stream) {
  return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

void WriteBytes(HANDLE handle, const char* bytes, DWORD size) {
  while (size) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes, size, &written, nullptr) || written == 0) return;
    bytes += written;
    size -= written;
  }
}

}  // namespace

void Write(Stream stream, const wchar_t* text, size_t length) {
  HANDLE handle = Handle(stream);
  if (handle == INVALID_HANDLE_VALUE || !handle || length == 0) return;
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    DWORD written;
    WriteConsoleW(handle, text, static_cast<DWORD>(length), &written, nullptr);
    return;
  }
  const int wide = static_cast<int>(length);
  char small[1024];
  int size = WideCharToMultiByte(CP_UTF8, 0, text, wide, small, sizeof(small), nullptr, nullptr);
  if (size > 0) {
    WriteBytes(handle, small, static_cast<DWORD>(size));
    return;
  }
  size = WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  char* bytes = new (std::nothrow) char[size];
  if (!bytes) return;
  WideCharToMultiByte(CP_UTF8, 0, text, wide, bytes, size, nullptr, nullptr);
  WriteBytes(handle, bytes, static_cast<DWORD>(size));
  delete[] bytes;
}

void Write(Stream stream, const wchar_t* text) {
  if (text) Write(stream, text, wcslen(text));
}

void WriteLine(Stream stream, const wchar_t* a, const wchar_t* b, const wchar_t* c,
               const wchar_t* d) {
  Write(stream, a);
  Write(stream, b);
  Write(stream, c);
  Write(stream, d);
  Write(stream, L"\n", 1);
}
