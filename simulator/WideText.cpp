/*
 * Builds wide text in a heap buffer that grows on demand. Appending goes through Reserve, and a
 * failed growth sets m_failed, after which further appends do nothing; callers can therefore chain
 * appends and check once at the end. m_capacity leaves out the terminator, for which one more
 * character is allocated.
 */
#include "simulator/WideText.h"

#include <cstring>
#include <new>

#include "com/ScopedBstr.h"

bool WideText::Reserve(size_t extra) {
  if (m_failed) return false;
  if (extra <= m_capacity - m_length) return true;
  const size_t limit = static_cast<size_t>(0x7FFFFFF0) / sizeof(wchar_t);
  if (extra > limit - m_length) {
    m_failed = true;
    return false;
  }
  // Doubling from 32: with 30 characters held and 10 more wanted, the capacity becomes 64. Near
  // the limit it is set to the limit itself.
  size_t capacity = m_capacity ? m_capacity : 32;
  while (capacity - m_length < extra) capacity = capacity > limit / 2 ? limit : capacity * 2;
  wchar_t* grown = new (std::nothrow) wchar_t[capacity + 1];
  if (!grown) {
    m_failed = true;
    return false;
  }
  if (m_length) std::memcpy(grown, m_data, m_length * sizeof(wchar_t));
  grown[m_length] = L'\0';
  delete[] m_data;
  m_data = grown;
  m_capacity = capacity;
  return true;
}

// `text` must not point into this buffer, since growing frees the old one before the copy.
WideText& WideText::Append(const wchar_t* text, size_t length) {
  if (!Reserve(length)) return *this;
  if (!m_data) Reserve(1);  // an empty append still gives a buffer
  if (!m_data) return *this;
  if (length) std::memcpy(m_data + m_length, text, length * sizeof(wchar_t));
  m_length += length;
  m_data[m_length] = L'\0';
  return *this;
}

WideText& WideText::Append(const wchar_t* text) {
  if (!text) return *this;
  return Append(text, wcslen(text));
}

WideText& WideText::AppendDecimal(unsigned long value) {
  wchar_t digits[12];
  size_t n = 0;
  // Runs at least once, so that 0 gives "0".
  do {
    digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value);
  wchar_t reversed[12];
  for (size_t i = 0; i < n; ++i) reversed[i] = digits[n - 1 - i];
  return Append(reversed, n);
}

// Writes the low 16 bits only, padded with zeros: 0x1F gives "001F".
WideText& WideText::AppendHex4(unsigned value) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  wchar_t digits[4];
  for (int i = 3; i >= 0; --i) {
    digits[i] = kHex[value & 0xF];
    value >>= 4;
  }
  return Append(digits, 4);
}

void WideText::Truncate(size_t length) {
  if (length < m_length) {
    m_length = length;
    m_data[m_length] = L'\0';
  }
}

// For text written straight into the buffer after Reserve; a length beyond the capacity is
// ignored.
void WideText::SetLength(size_t length) {
  if (!m_data || length > m_capacity) return;
  m_length = length;
  m_data[m_length] = L'\0';
}

HRESULT WideText::ToBstr(ScopedBstr* out) const {
  out->Reset();
  if (m_failed) return E_OUTOFMEMORY;
  return out->AssignLen(Get(), static_cast<UINT>(m_length)) ? S_OK : E_OUTOFMEMORY;
}
