/*
 * Converts type names between the bytes of a domain file and the packed form in which a TAB ends
 * each name. Parsing decodes the whole text first and then cuts it into lines; encoding turns the
 * TABs back into line feeds and converts the result in one go. Because the TAB is the only
 * boundary between packed names, parsing refuses a line that holds one. Both directions size their
 * output with a first conversion call and fill it with a second.
 */
#include "simulator/TypeList.h"

#include <climits>
#include <cstring>

#include "simulator/Failure.h"

namespace {

HRESULT BadLine(ScopedBstr* error, const wchar_t* source, unsigned long line, const wchar_t* what) {
  WideText number;
  number.AppendDecimal(line);
  return Fail(error, HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
              {L"domain file \"", source, L"\" line ", number.Get(), L" holds ", what,
               L", which a type name cannot hold"});
}

}  // namespace

HRESULT ParseTypeNames(const char* bytes, size_t size, const wchar_t* source, TypeList* out,
                       ScopedBstr* error) {
  out->packed.Clear();
  out->count = 0;
  if (size >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    bytes += 3;
    size -= 3;
  }
  // MultiByteToWideChar fails on a length of 0, so an empty file, or one with just the mark, is
  // answered here as an empty list.
  if (size == 0) return out->packed.Reserve(1) ? S_OK : E_OUTOFMEMORY;
  if (size > INT_MAX) return E_OUTOFMEMORY;
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size),
                                       nullptr, 0);
  if (wide <= 0) {
    return Fail(error, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
                {L"domain file \"", source, L"\" is not UTF-8 text"});
  }
  WideText text;
  if (!text.Reserve(static_cast<size_t>(wide))) return E_OUTOFMEMORY;
  MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), text.Data(), wide);
  text.SetLength(static_cast<size_t>(wide));

  // The packed form is never longer than the text plus one TAB.
  if (!out->packed.Reserve(static_cast<size_t>(wide) + 1)) return E_OUTOFMEMORY;
  const wchar_t* p = text.Get();
  const wchar_t* const end = p + wide;
  unsigned long line = 0;
  while (p < end) {
    ++line;
    const wchar_t* start = p;
    while (p < end && *p != L'\n') ++p;
    const wchar_t* stop = p;
    if (p < end) ++p;  // past the line feed
    // Only one carriage return belongs to the line end: in "A\r\r\n" the first one stays in the
    // line and is refused below.
    if (stop > start && stop[-1] == L'\r') --stop;
    for (const wchar_t* c = start; c < stop; ++c) {
      if (*c == L'\t') return BadLine(error, source, line, L"a TAB");
      if (*c == L'\0') return BadLine(error, source, line, L"a NUL");
      if (*c == L'\r') return BadLine(error, source, line, L"a carriage return");
    }
    if (stop == start) continue;  // blank line
    out->packed.Append(start, static_cast<size_t>(stop - start)).Append(L'\t');
    ++out->count;
  }
  return out->packed.Ok() ? S_OK : E_OUTOFMEMORY;
}

HRESULT EncodeTypeNames(const TypeList& list, Bytes* out) {
  // The reader drops one byte-order mark at the start, so one always goes
  // first: a first name that itself starts with U+FEFF keeps it.
  static const char kBom[] = "\xEF\xBB\xBF";
  const size_t bom = sizeof(kBom) - 1;
  const size_t length = list.packed.Length();
  if (length == 0) {
    if (!out->Allocate(bom)) return E_OUTOFMEMORY;
    std::memcpy(out->Data(), kBom, bom);
    return S_OK;
  }
  // One UTF-16 unit takes at most 3 bytes in UTF-8, so this bound keeps the converted size within
  // an int.
  if (length > INT_MAX / 4) return E_OUTOFMEMORY;
  WideText lines;
  // The TABs are replaced in a copy, because `list` is the caller's and stays as it is.
  lines.Append(list.packed.Get(), length);
  if (!lines.Ok()) return E_OUTOFMEMORY;
  for (size_t i = 0; i < length; ++i) {
    if (lines.Data()[i] == L'\t') lines.Data()[i] = L'\n';
  }
  // A lone surrogate has no UTF-8 form: refused rather than saved as U+FFFD.
  const int wide = static_cast<int>(length);
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lines.Get(), wide, nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0) return LastErrorResult();
  if (!out->Allocate(bom + static_cast<size_t>(size))) return E_OUTOFMEMORY;
  std::memcpy(out->Data(), kBom, bom);
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lines.Get(), wide, out->Data() + bom, size,
                      nullptr, nullptr);
  return S_OK;
}
