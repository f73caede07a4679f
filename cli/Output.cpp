#include "cli/Output.h"

#include <cwchar>

#include "com/Bytes.h"
#include "com/LastError.h"
#include "com/WriteAll.h"

namespace {

// Large enough that a write per buffer costs nothing beside the names, small
// enough to live in the image.
constexpr size_t kBufferBytes = 64 * 1024;
// UTF-8 needs at most three bytes per UTF-16 code unit (a pair takes four
// bytes for two units).
constexpr size_t kUtf8PerUnit = 3;
constexpr size_t kPieceUnits = kBufferBytes / kUtf8PerUnit;

HRESULT WriteConsoleText(HANDLE handle, const wchar_t* text, size_t length) {
  while (length) {
    const DWORD chunk = length > 16384 ? 16384 : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!WriteConsoleW(handle, text, chunk, &written, nullptr)) return LastErrorResult();
    if (written == 0) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    text += written;
    length -= written;
  }
  return S_OK;
}

// UTF-8 of `text` into `out` (room for kUtf8PerUnit bytes a unit); its size.
size_t ToUtf8(const wchar_t* text, size_t length, char* out, size_t room) {
  if (length == 0) return 0;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out,
                                       static_cast<int>(room), nullptr, nullptr);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

// Where one standard handle goes, found on first use: a console takes wide
// text, anything else UTF-8 bytes.
struct Target {
  HANDLE handle = nullptr;
  bool known = false;
  bool console = false;

  // False when there is no handle to write to (the stream was closed).
  bool Open(DWORD which) {
    if (!known) {
      known = true;
      handle = GetStdHandle(which);
      DWORD mode;
      console = handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
    }
    return handle && handle != INVALID_HANDLE_VALUE;
  }
};

// Text written straight through, for stderr.
HRESULT WriteNow(const Target& target, const wchar_t* text, size_t length) {
  if (target.console) return WriteConsoleText(target.handle, text, length);
  char small[1024];
  if (length <= sizeof(small) / kUtf8PerUnit) {
    return WriteAll(target.handle, small, ToUtf8(text, length, small, sizeof(small)));
  }
  const size_t room = length * kUtf8PerUnit;
  Bytes bytes;
  if (!bytes.Allocate(room)) return E_OUTOFMEMORY;
  return WriteAll(target.handle, bytes.Data(), ToUtf8(text, length, bytes.Data(), room));
}

class OutBuffer {
 public:
  // A long text goes through the buffer in pieces, none of which splits a
  // surrogate pair, so that no text costs more memory than the buffer.
  void Append(const wchar_t* text, size_t length) {
    if (FAILED(m_result) || length == 0) return;
    if (!m_target.Open(STD_OUTPUT_HANDLE)) {
      m_result = HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
      return;
    }
    while (length && SUCCEEDED(m_result)) {
      size_t piece = length < kPieceUnits ? length : kPieceUnits;
      if (piece < length && IS_HIGH_SURROGATE(text[piece - 1])) --piece;
      AppendPiece(text, piece);
      text += piece;
      length -= piece;
    }
  }

  HRESULT Flush() {
    if (FAILED(m_result) || m_used == 0) return m_result;
    m_result = m_target.console
                   ? WriteConsoleText(m_target.handle, reinterpret_cast<const wchar_t*>(m_bytes),
                                      m_used / sizeof(wchar_t))
                   : WriteAll(m_target.handle, m_bytes, m_used);
    m_used = 0;
    return m_result;
  }

  HRESULT Result() const { return m_result; }

  void Reopen() {
    m_target = Target();
    m_result = S_OK;
    m_used = 0;
  }

 private:
  // At most kPieceUnits units, which fit an empty buffer in either form.
  void AppendPiece(const wchar_t* text, size_t length) {
    const size_t need = m_target.console ? length * sizeof(wchar_t) : length * kUtf8PerUnit;
    if (need > kBufferBytes - m_used && FAILED(Flush())) return;
    if (m_target.console) {
      wmemcpy(reinterpret_cast<wchar_t*>(m_bytes + m_used), text, length);
      m_used += length * sizeof(wchar_t);
    } else {
      m_used += ToUtf8(text, length, m_bytes + m_used, kBufferBytes - m_used);
    }
  }

  Target m_target;
  HRESULT m_result = S_OK;
  size_t m_used = 0;
  alignas(wchar_t) char m_bytes[kBufferBytes];
};

OutBuffer g_out;
Target g_err;

}  // namespace

void Write(Stream stream, const wchar_t* text, size_t length) {
  if (stream == Stream::Out) return g_out.Append(text, length);
  // What stdout holds goes first, so that both streams into one file keep
  // their order; nothing is left to tell of a failure to write a diagnostic.
  g_out.Flush();
  if (length && g_err.Open(STD_ERROR_HANDLE)) WriteNow(g_err, text, length);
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

HRESULT OutResult() { return g_out.Result(); }

HRESULT FlushOut() { return g_out.Flush(); }

void ReopenStandardHandles() {
  g_out.Reopen();
  g_err = Target();
}
