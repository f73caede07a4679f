#pragma once
// WideText: a growable wide-character text that allocates only with nothrow
// new. An append that runs out of memory leaves the text as it was and marks
// it failed, so a caller may build a whole text and check once at the end.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>

class ScopedBstr;

class WideText {
 public:
  WideText() = default;
  ~WideText() { delete[] m_data; }
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;

  WideText& Append(const wchar_t* text, size_t length);
  WideText& Append(const wchar_t* text);  // up to the first null; null adds nothing
  WideText& Append(wchar_t c) { return Append(&c, 1); }
  WideText& AppendDecimal(unsigned long value);
  // Four upper-case hex digits, as in U+00E9.
  WideText& AppendHex4(unsigned value);

  // Makes room for `extra` more characters at once.
  bool Reserve(size_t extra);
  void Clear() { m_length = 0; if (m_data) m_data[0] = L'\0'; }
  // Drops characters from the end.
  void Truncate(size_t length);
  // After a system call wrote `length` characters into Data() (room made
  // with Reserve), makes them the text.
  void SetLength(size_t length);

  bool Ok() const { return !m_failed; }
  size_t Length() const { return m_length; }
  // Never null: an empty text reads as "".
  const wchar_t* Get() const { return m_data ? m_data : L""; }
  wchar_t* Data() { return m_data; }

  // The text as a new BSTR; E_OUTOFMEMORY if this text or the copy failed.
  HRESULT ToBstr(ScopedBstr* out) const;

 private:
  wchar_t* m_data = nullptr;
  size_t m_length = 0;
  size_t m_capacity = 0;  // characters, without the terminating null
  bool m_failed = false;
};
