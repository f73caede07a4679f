#include "cli/JsonReport.h"

#include <cwchar>
#include <new>

#include "cli/Client.h"
#include "cli/HresultNames.h"
#include "cli/Output.h"

namespace {

// A growing wide text whose first failed allocation poisons it, so that the
// many appends need no checks of their own.
class JsonText {
 public:
  ~JsonText() { delete[] m_data; }
  bool Ok() const { return m_ok; }
  const wchar_t* Get() const { return m_data; }
  size_t Length() const { return m_length; }
  void Clear() {
    m_length = 0;
    m_ok = true;
    if (m_data) m_data[0] = L'\0';
  }

  void Raw(const wchar_t* text) { Raw(text, wcslen(text)); }
  void Raw(const wchar_t* text, size_t length) {
    if (!Reserve(length)) return;
    wmemcpy(m_data + m_length, text, length);
    m_length += length;
    m_data[m_length] = L'\0';
  }
  // A JSON string, or null for a null text.
  void String(const wchar_t* text) {
    if (!text) return Raw(L"null");
    Raw(L"\"");
    for (; *text; ++text) Character(*text);
    Raw(L"\"");
  }
  void Number(long value) {
    wchar_t digits[16];
    swprintf(digits, sizeof(digits) / sizeof(digits[0]), L"%ld", value);
    Raw(digits);
  }

 private:
  void Character(wchar_t c) {
    switch (c) {
      case L'"': return Raw(L"\\\"");
      case L'\\': return Raw(L"\\\\");
      case L'\b': return Raw(L"\\b");
      case L'\f': return Raw(L"\\f");
      case L'\n': return Raw(L"\\n");
      case L'\r': return Raw(L"\\r");
      case L'\t': return Raw(L"\\t");
      default: break;
    }
    if (c >= 0x20 && c < 0x7F) return Raw(&c, 1);
    wchar_t escape[8];
    swprintf(escape, sizeof(escape) / sizeof(escape[0]), L"\\u%04x", static_cast<unsigned>(c));
    Raw(escape);
  }
  // Room for `more` characters and a null; capacity doubles, so a long list
  // of names costs linear time.
  bool Reserve(size_t more) {
    if (!m_ok) return false;
    if (m_length + more < m_capacity) return true;
    size_t capacity = m_capacity ? m_capacity : 256;
    while (m_length + more >= capacity) capacity *= 2;
    wchar_t* grown = new (std::nothrow) wchar_t[capacity];
    if (!grown) {
      m_ok = false;
      return false;
    }
    if (m_length) wmemcpy(grown, m_data, m_length);
    delete[] m_data;
    m_data = grown;
    m_capacity = capacity;
    return true;
  }

  wchar_t* m_data = nullptr;
  size_t m_length = 0;
  size_t m_capacity = 0;
  bool m_ok = true;
};

// One request per run of the program: its document lives here.
struct Report {
  bool active = false;
  bool failed = false;
  JsonAnswer answer = JsonAnswer::None;
  long count = 0;
  long names = 0;
  JsonText head;     // {"command":...,"url":...
  JsonText list;     // the names, comma-separated
  JsonText failure;  // the "error" object
} g_report;

}  // namespace

void JsonBegin(const wchar_t* command, const wchar_t* url, const wchar_t* file, JsonAnswer answer) {
  g_report.active = true;
  g_report.failed = false;
  g_report.answer = answer;
  g_report.count = 0;
  g_report.names = 0;
  g_report.head.Clear();
  g_report.list.Clear();
  g_report.failure.Clear();
  g_report.head.Raw(L"{\"command\":");
  g_report.head.String(command);
  g_report.head.Raw(L",\"url\":");
  g_report.head.String(url);
  if (file) {
    g_report.head.Raw(L",\"file\":");
    g_report.head.String(file);
  }
}

bool JsonActive() { return g_report.active; }

void JsonAddName(const wchar_t* name) {
  if (g_report.names++) g_report.list.Raw(L",");
  g_report.list.String(name ? name : L"");
}

void JsonSetCount(long count) { g_report.count = count; }

void JsonSetFailure(const wchar_t* operation, HRESULT hr, const wchar_t* trace) {
  if (g_report.failed) return;
  g_report.failed = true;
  // "0x80070057 E_INVALIDARG": the number, a blank, the name.
  wchar_t described[128];
  DescribeHresult(hr, described, sizeof(described) / sizeof(described[0]));
  wchar_t* name = wcschr(described, L' ');
  if (name) *name++ = L'\0';
  if (name && wcscmp(name, L"(no name)") == 0) name = nullptr;
  JsonText& f = g_report.failure;
  f.Raw(L"{\"operation\":");
  f.String(operation);
  f.Raw(L",\"hresult\":");
  f.String(described);
  f.Raw(L",\"name\":");
  f.String(name);
  f.Raw(L",\"trace\":");
  f.String(trace);
  f.Raw(L"}");
}

int JsonEnd(int exitStatus) {
  JsonText& doc = g_report.head;
  if (g_report.failed) {
    doc.Raw(L",\"error\":");
    doc.Raw(g_report.failure.Get(), g_report.failure.Length());
  } else if (g_report.answer == JsonAnswer::Count) {
    doc.Raw(L",\"count\":");
    doc.Number(g_report.count);
  } else if (g_report.answer == JsonAnswer::Names) {
    doc.Raw(L",\"count\":");
    doc.Number(g_report.names);
    doc.Raw(L",\"names\":[");
    if (g_report.names) doc.Raw(g_report.list.Get(), g_report.list.Length());
    doc.Raw(L"]");
  }
  doc.Raw(L"}\n");
  if (!doc.Ok() || !g_report.list.Ok() || !g_report.failure.Ok()) {
    WriteLine(Stream::Err, L"kelvane: out of memory for the JSON document");
    return kExitFailed;
  }
  Write(Stream::Out, doc.Get(), doc.Length());
  g_report.active = false;
  return exitStatus;
}

int JsonUsageError(const wchar_t* command, const wchar_t* url, const wchar_t* problem,
                   const wchar_t* subject) {
  JsonText message;
  message.Raw(problem);
  message.Raw(subject);
  JsonBegin(command, url, nullptr, JsonAnswer::None);
  JsonText& f = g_report.failure;
  g_report.failed = true;
  f.Raw(L"{\"operation\":\"command line\",\"message\":");
  f.String(message.Ok() ? message.Get() : nullptr);
  f.Raw(L"}");
  return JsonEnd(kExitUsage);
}
