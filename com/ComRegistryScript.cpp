#include "com/ComRegistryScript.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>

#include "com/ReturnIfFailed.h"
#include "com/ScopedRegKey.h"
#include "com/WideText.h"

namespace {

struct Token {
  const wchar_t* begin = nullptr;
  size_t length = 0;
  bool quoted = false;

  bool Is(const wchar_t* word) const {  // bare and equal, ignoring case
    return !quoted && std::wcslen(word) == length && _wcsnicmp(begin, word, length) == 0;
  }
};

HRESULT FromWin32(LONG error) { return HRESULT_FROM_WIN32(static_cast<DWORD>(error)); }

// One pass over the script. A null parent key means "parse only": the whole
// script in the checking pass, or, while unregistering, the body of a key
// that is not there or has already gone with its tree.
class ScriptRunner {
 public:
  ScriptRunner(const wchar_t* script, const RegistryReplacement* replacements, size_t count,
               bool apply, bool doRegister)
      : m_pos(script),
        m_replacements(replacements),
        m_replacementCount(count),
        m_apply(apply),
        m_register(doRegister) {}

  HRESULT Run() {
    Token token;
    HRESULT hr;
    while ((hr = Next(&token)) == S_OK) {
      HKEY root = RootKey(token);
      if (!root) return E_FAIL;
      RETURN_IF_FAILED(Expect(L"{"));
      RETURN_IF_FAILED(Body(m_apply ? root : nullptr));
    }
    return hr == S_FALSE ? S_OK : hr;
  }

 private:
  static HKEY RootKey(const Token& t) {
    if (t.Is(L"HKCR") || t.Is(L"HKEY_CLASSES_ROOT")) return HKEY_CLASSES_ROOT;
    if (t.Is(L"HKCU") || t.Is(L"HKEY_CURRENT_USER")) return HKEY_CURRENT_USER;
    if (t.Is(L"HKLM") || t.Is(L"HKEY_LOCAL_MACHINE")) return HKEY_LOCAL_MACHINE;
    return nullptr;
  }

  // S_OK with a token, S_FALSE at the end, E_FAIL for an open quote.
  HRESULT Next(Token* t) {
    while (*m_pos && std::iswspace(*m_pos)) ++m_pos;
    if (!*m_pos) return S_FALSE;
    t->quoted = false;
    t->begin = m_pos;
    if (*m_pos == L'\'') {
      t->quoted = true;
      t->begin = ++m_pos;
      for (;; ++m_pos) {
        if (!*m_pos) return E_FAIL;
        if (*m_pos == L'\'') {
          if (m_pos[1] != L'\'') break;
          ++m_pos;  // '' stands for one quote
        }
      }
      t->length = static_cast<size_t>(m_pos - t->begin);
      ++m_pos;
      return S_OK;
    }
    if (*m_pos == L'=') {
      t->length = 1;
      ++m_pos;
      return S_OK;
    }
    while (*m_pos && !std::iswspace(*m_pos) && *m_pos != L'=' && *m_pos != L'\'') ++m_pos;
    t->length = static_cast<size_t>(m_pos - t->begin);
    return S_OK;
  }

  HRESULT Peek(Token* t) {
    const wchar_t* saved = m_pos;
    HRESULT hr = Next(t);
    m_pos = saved;
    return hr;
  }

  HRESULT Expect(const wchar_t* word) {
    Token t;
    HRESULT hr = Next(&t);
    if (FAILED(hr)) return hr;
    return hr == S_OK && t.Is(word) ? S_OK : E_FAIL;
  }

  const RegistryReplacement* FindReplacement(const wchar_t* name, size_t length) const {
    for (size_t i = 0; i < m_replacementCount; ++i) {
      const wchar_t* candidate = m_replacements[i].name;
      if (std::wcslen(candidate) == length && _wcsnicmp(candidate, name, length) == 0) {
        return &m_replacements[i];
      }
    }
    return nullptr;
  }

  // Walks a token's characters: quotes unescaped, %NAME% and %% replaced.
  // `out` null only measures. E_FAIL for an unknown or unterminated name.
  HRESULT Expand(const Token& t, wchar_t* out, size_t* length) const {
    size_t n = 0;
    const wchar_t* end = t.begin + t.length;
    for (const wchar_t* p = t.begin; p < end; ++p) {
      if (*p == L'\'' && t.quoted) {
        ++p;  // the first of two quotes
      } else if (*p == L'%') {
        const wchar_t* close = p + 1;
        while (close < end && *close != L'%') ++close;
        if (close == end) return E_FAIL;
        const size_t nameLength = static_cast<size_t>(close - (p + 1));
        if (nameLength > 0) {
          const RegistryReplacement* r = FindReplacement(p + 1, nameLength);
          if (!r) return E_FAIL;
          const size_t valueLength = std::wcslen(r->value);
          if (out) std::wmemcpy(out + n, r->value, valueLength);
          n += valueLength;
          p = close;
          continue;
        }
        p = close;  // %% is one percent sign
      }
      if (out) out[n] = *p;
      ++n;
    }
    *length = n;
    return S_OK;
  }

  HRESULT ToText(const Token& t, WideText* text) const {
    size_t length = 0;
    RETURN_IF_FAILED(Expand(t, nullptr, &length));
    text->Clear();
    if (!text->Reserve(length)) return E_OUTOFMEMORY;
    Expand(t, text->Data(), &length);
    text->SetLength(length);
    return S_OK;
  }

  // "s 'text'" or "d 'number'" after an '='.
  HRESULT Value(DWORD* type, WideText* text, DWORD* number) {
    Token kind, value;
    HRESULT hr = Next(&kind);
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    hr = Next(&value);
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    RETURN_IF_FAILED(ToText(value, text));
    if (kind.Is(L"s")) {
      *type = REG_SZ;
      return S_OK;
    }
    if (kind.Is(L"d")) {
      // Decimal, or hexadecimal after 0x; never octal. A number beyond 32 bits
      // is malformed: wcstoul would give back its largest value instead.
      const wchar_t* digits = text->Get();
      const bool hex = digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X');
      wchar_t* end = nullptr;
      errno = 0;
      *number = std::wcstoul(digits, &end, hex ? 16 : 10);
      const bool fits = errno != ERANGE;
      *type = REG_DWORD;
      return std::iswdigit(digits[0]) && *end == L'\0' && fits ? S_OK : E_FAIL;
    }
    return E_FAIL;
  }

  static HRESULT SetValue(HKEY key, const wchar_t* name, DWORD type, const WideText& text,
                          DWORD number) {
    const BYTE* data = reinterpret_cast<const BYTE*>(text.Get());
    DWORD size = static_cast<DWORD>((text.Length() + 1) * sizeof(wchar_t));
    if (type == REG_DWORD) {
      data = reinterpret_cast<const BYTE*>(&number);
      size = sizeof(number);
    }
    return FromWin32(RegSetValueExW(key, name, 0, type, data, size));
  }

  // Removing what is not there is no failure.
  static HRESULT Removed(LONG error) {
    return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(error);
  }
  static HRESULT DeleteTree(HKEY parent, const wchar_t* name) {
    return Removed(RegDeleteTreeW(parent, name));  // the key itself goes too
  }

  // The keys and values between a '{' and its '}'.
  HRESULT Body(HKEY parent) {
    for (;;) {
      Token t;
      HRESULT hr = Next(&t);
      if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;  // no closing brace
      if (t.Is(L"}")) return S_OK;
      if (t.Is(L"{")) return E_FAIL;
      RETURN_IF_FAILED(t.Is(L"val") ? NamedValue(parent) : Key(t, parent));
    }
  }

  HRESULT NamedValue(HKEY parent) {
    Token nameToken;
    HRESULT hr = Next(&nameToken);
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    WideText name, text;
    DWORD type = 0, number = 0;
    hr = ToText(nameToken, &name);
    if (SUCCEEDED(hr)) hr = Expect(L"=");
    if (SUCCEEDED(hr)) hr = Value(&type, &text, &number);
    if (FAILED(hr) || !parent) return hr;
    if (m_register) return SetValue(parent, name.Get(), type, text, number);
    return Removed(RegDeleteValueW(parent, name.Get()));
  }

  // What one key's line says: its marks, its name, an optional default
  // value, and whether a body follows.
  struct KeyLine {
    bool noRemove = false;
    bool forceRemove = false;
    WideText name;
    bool hasValue = false;
    DWORD type = 0;
    WideText text;
    DWORD number = 0;
    bool hasBody = false;
  };

  HRESULT ReadKeyLine(Token t, KeyLine* line) {
    line->noRemove = t.Is(L"NoRemove");
    line->forceRemove = t.Is(L"ForceRemove");
    HRESULT hr;
    if (line->noRemove || line->forceRemove) {
      hr = Next(&t);
      if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    }
    if (t.Is(L"{") || t.Is(L"}") || t.Is(L"=")) return E_FAIL;
    RETURN_IF_FAILED(ToText(t, &line->name));
    Token next;
    if (Peek(&next) == S_OK && next.Is(L"=")) {
      Next(&next);
      RETURN_IF_FAILED(Value(&line->type, &line->text, &line->number));
      line->hasValue = true;
    }
    if (Peek(&next) == S_OK && next.Is(L"{")) {
      Next(&next);
      line->hasBody = true;
    }
    return S_OK;
  }

  HRESULT Key(const Token& first, HKEY parent) {
    KeyLine line;
    RETURN_IF_FAILED(ReadKeyLine(first, &line));
    if (!parent) return line.hasBody ? Body(nullptr) : S_OK;
    return m_register ? RegisterKey(parent, line) : UnregisterKey(parent, line);
  }

  HRESULT RegisterKey(HKEY parent, const KeyLine& line) {
    if (line.forceRemove) RETURN_IF_FAILED(DeleteTree(parent, line.name.Get()));
    ScopedRegKey key;
    RETURN_IF_FAILED(
        FromWin32(RegCreateKeyExW(parent, line.name.Get(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                  nullptr, key.Receive(), nullptr)));
    if (line.hasValue)
      RETURN_IF_FAILED(SetValue(key.Get(), nullptr, line.type, line.text, line.number));
    return line.hasBody ? Body(key.Get()) : S_OK;
  }

  // Children first; then a ForceRemove key goes with all it holds, a NoRemove
  // key stays, and any other key goes once nothing is left under it.
  HRESULT UnregisterKey(HKEY parent, const KeyLine& line) {
    if (line.forceRemove) {
      RETURN_IF_FAILED(DeleteTree(parent, line.name.Get()));
      return line.hasBody ? Body(nullptr) : S_OK;
    }
    ScopedRegKey key;
    const LONG error = RegOpenKeyExW(parent, line.name.Get(), 0, KEY_READ | KEY_WRITE,
                                     key.Receive());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return FromWin32(error);
    if (line.hasBody) RETURN_IF_FAILED(Body(key.Get()));  // a missing key: its body is only read
    if (!key.Get() || line.noRemove) return S_OK;
    DWORD subkeys = 0;
    const HRESULT hr =
        FromWin32(RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
    if (FAILED(hr) || subkeys > 0) return hr;  // something not ours is left under it
    return Removed(RegDeleteKeyW(parent, line.name.Get()));
  }

  const wchar_t* m_pos;
  const RegistryReplacement* m_replacements;
  size_t m_replacementCount;
  bool m_apply;
  bool m_register;
};

}  // namespace

HRESULT RunRegistryScript(const wchar_t* script, const RegistryReplacement* replacements,
                          size_t replacementCount, bool doRegister) {
  if (!script) return E_POINTER;
  RETURN_IF_FAILED(ScriptRunner(script, replacements, replacementCount, false, doRegister).Run());
  return ScriptRunner(script, replacements, replacementCount, true, doRegister).Run();
}
