#pragma once
// WideText: a growable wide-character text that allocates only with nothrow
// new. An append that runs out of memory leaves the text as it was and marks
// it failed, so a caller may build a whole text and check once at the end.
// Header-only, so that every module and program can use it without linking
// more than it already does.
#include <oleauto.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>

#include "com/ScopedBstr.h"

class WideText {
 public:
  WideText() = default;
  ~WideText() { delete[] m_data; }
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;

  WideText& Append(const wchar_t* text, size_t length) {
    if (!Reserve(length)) return *this;  // an empty append still gives a buffer
    if (length) std::memcpy(m_data + m_length, text, length * sizeof(wchar_t));
    m_length += length;
    m_data[m_length] = L'\0';
    return *this;
  }
  // Up to the first null; null adds nothing.
  WideText& Append(const wchar_t* text) { return text ? Append(text, std::wcslen(text)) : *this; }
  WideText& Append(wchar_t c) { return Append(&c, 1); }
  WideText& AppendDecimal(unsigned long value) {
    wchar_t digits[12];
    size_t first = std::size(digits);
    do {
      digits[--first] = static_cast<wchar_t>(L'0' + value % 10);
      value /= 10;
    } while (value);
    return Append(digits + first, std::size(digits) - first);
  }
  WideText& AppendSignedDecimal(long value) {
    if (value < 0) Append(L'-');
    return AppendDecimal(value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value));
  }
  // Lower-case hex digits without leading zeros, as in a version key "1.a".
  WideText& AppendHex(unsigned long value) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    wchar_t digits[8];
    size_t first = std::size(digits);
    do {
      digits[--first] = kHex[value & 0xF];
      value >>= 4;
    } while (value);
    return Append(digits + first, std::size(digits) - first);
  }
  // Four upper-case hex digits, as in U+00E9.
  WideText& AppendHex4(unsigned value) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    wchar_t digits[4];
    for (int i = 3; i >= 0; --i) {
      digits[i] = kHex[value & 0xF];
      value >>= 4;
    }
    return Append(digits, 4);
  }

  // Makes room for `extra` more characters at once (and a buffer, even for
  // none); the capacity doubles, so many appends cost linear time.
  bool Reserve(size_t extra) {
    if (m_failed) return false;
    if (m_data && extra <= m_capacity - m_length) return true;
    const size_t limit = static_cast<size_t>(0x7FFFFFF0) / sizeof(wchar_t);
    if (extra > limit - m_length) return Fail();
    size_t capacity = m_capacity ? m_capacity : 32;
    while (capacity - m_length < extra) capacity = capacity > limit / 2 ? limit : capacity * 2;
    wchar_t* grown = new (std::nothrow) wchar_t[capacity + 1];
    if (!grown) return Fail();
    if (m_length) std::memcpy(grown, m_data, m_length * sizeof(wchar_t));
    grown[m_length] = L'\0';
    delete[] m_data;
    m_data = grown;
    m_capacity = capacity;
    return true;
  }
  // Empties the text; the buffer stays, and so does an earlier failure, so
  // that text rebuilt from a part that failed still reads as failed.
  void Clear() {
    m_length = 0;
    if (m_data) m_data[0] = L'\0';
  }
  // Empties the text and forgets an earlier failure: a new text begins.
  void Restart() {
    Clear();
    m_failed = false;
  }
  // Drops characters from the end.
  void Truncate(size_t length) {
    if (length < m_length) {
      m_length = length;
      m_data[m_length] = L'\0';
    }
  }
  // After a system call wrote `length` characters into Data() (room made
  // with Reserve), makes them the text.
  void SetLength(size_t length) {
    if (!m_data || length > m_capacity) return;
    m_length = length;
    m_data[m_length] = L'\0';
  }

  bool Ok() const { return !m_failed; }
  size_t Length() const { return m_length; }
  // Never null: an empty text reads as "".
  const wchar_t* Get() const { return m_data ? m_data : L""; }
  wchar_t* Data() { return m_data; }

  // The text as a new BSTR; E_OUTOFMEMORY if this text or the copy failed.
  HRESULT ToBstr(ScopedBstr* out) const {
    out->Reset();
    if (m_failed) return E_OUTOFMEMORY;
    return out->AssignLen(Get(), static_cast<UINT>(m_length)) ? S_OK : E_OUTOFMEMORY;
  }

 private:
  bool Fail() {
    m_failed = true;
    return false;
  }

  wchar_t* m_data = nullptr;
  size_t m_length = 0;
  size_t m_capacity = 0;  // characters, without the terminating null
  bool m_failed = false;
};
