/*
 * Collects the outcome of one request in g_report and writes it as a single JSON document.
 * JsonBegin clears the state and opens the object in head, the calls after it fill the names, the
 * count or the failure, and JsonEnd adds the part that applies, closes the object and writes it. A
 * recorded failure displaces a count or names already collected. Appends are not checked one by
 * one: JsonEnd asks Ok() before it writes, so half a document never goes out.
 */
#include "cli/JsonReport.h"

#include <cwchar>
#include <iterator>

#include "cli/Client.h"
#include "cli/HresultNames.h"
#include "cli/Output.h"
#include "com/WideText.h"

namespace {

// The two-character escape JSON has for `c`, or null when it has none.
const wchar_t* ShortEscape(wchar_t c) {
  switch (c) {
    case L'"':
      return L"\\\"";
    case L'\\':
      return L"\\\\";
    case L'\b':
      return L"\\b";
    case L'\f':
      return L"\\f";
    case L'\n':
      return L"\\n";
    case L'\r':
      return L"\\r";
    case L'\t':
      return L"\\t";
    default:
      return nullptr;
  }
}

void AppendJsonCharacter(WideText& out, wchar_t c) {
  if (const wchar_t* escape = ShortEscape(c)) {
    out.Append(escape);
  } else if (c >= 0x20 && c < 0x7F) {
    out.Append(c);
  } else {
    static const wchar_t kHex[] = L"0123456789abcdef";
    out.Append(L"\\u");
    for (int shift = 12; shift >= 0; shift -= 4) out.Append(kHex[(c >> shift) & 0xF]);
  }
}

// A JSON string, or null for a null text.
void AppendJsonString(WideText& out, const wchar_t* text) {
  if (!text) {
    out.Append(L"null");
    return;
  }
  out.Append(L'"');
  for (; *text; ++text) AppendJsonCharacter(out, *text);
  out.Append(L'"');
}

void AppendJsonNumber(WideText& out, long value) { out.AppendSignedDecimal(value); }

// One request per run of the program: its document lives here.
struct Report {
  bool active = false;
  bool failed = false;
  JsonAnswer answer = JsonAnswer::None;
  long count = 0;
  // Counts the JsonAddName calls; it decides on the comma and is the "count" of a Names answer,
  // whereas count above comes from JsonSetCount.
  long names = 0;
  WideText head;     // {"command":...,"url":...
  WideText list;     // the names, comma-separated
  WideText failure;  // the "error" object
} g_report;

}  // namespace

// A null url is still written, as null, while a null file leaves its member out. The object stays
// open until JsonEnd.
void JsonBegin(const wchar_t* command, const wchar_t* url, const wchar_t* file, JsonAnswer answer) {
  g_report.active = true;
  g_report.failed = false;
  g_report.answer = answer;
  g_report.count = 0;
  g_report.names = 0;
  g_report.head.Restart();
  g_report.list.Restart();
  g_report.failure.Restart();
  g_report.head.Append(L"{\"command\":");
  AppendJsonString(g_report.head, command);
  g_report.head.Append(L",\"url\":");
  AppendJsonString(g_report.head, url);
  if (file) {
    g_report.head.Append(L",\"file\":");
    AppendJsonString(g_report.head, file);
  }
}

bool JsonActive() { return g_report.active; }

void JsonAddName(const wchar_t* name) {
  // The first call sees 0 and adds no comma; later ones put theirs in front, so none trails.
  if (g_report.names++) g_report.list.Append(L",");
  AppendJsonString(g_report.list, name ? name : L"");
}

void JsonSetCount(long count) { g_report.count = count; }

void JsonSetFailure(const wchar_t* operation, HRESULT hr, const wchar_t* trace) {
  if (g_report.failed) return;
  g_report.failed = true;
  // "0x80070057 E_INVALIDARG": the number, a blank, the name.
  WideText described;
  DescribeHresult(hr, &described);
  // Splits the text in place: the blank becomes a terminator, so described then reads "0x80070057"
  // and name points at "E_INVALIDARG" behind it. The name stays null, and is written so, when
  // memory ran out or the code has none.
  wchar_t* name = described.Ok() ? wcschr(described.Data(), L' ') : nullptr;
  if (name) *name++ = L'\0';
  if (name && wcscmp(name, L"(no name)") == 0) name = nullptr;
  WideText& f = g_report.failure;
  f.Append(L"{\"operation\":");
  AppendJsonString(f, operation);
  f.Append(L",\"hresult\":");
  AppendJsonString(f, described.Get());
  f.Append(L",\"name\":");
  AppendJsonString(f, name);
  f.Append(L",\"trace\":");
  AppendJsonString(f, trace);
  f.Append(L"}");
}

// Shares the failed flag with JsonSetFailure, so whichever of the two comes first stays.
void JsonSetUnknown(const wchar_t* operation, const wchar_t* message) {
  if (g_report.failed) return;
  g_report.failed = true;
  WideText& f = g_report.failure;
  f.Append(L"{\"operation\":");
  AppendJsonString(f, operation);
  f.Append(L",\"outcome\":\"unknown\",\"message\":");
  AppendJsonString(f, message);
  f.Append(L"}");
}

int JsonEnd(int exitStatus) {
  // The document is finished in head itself, so each JsonEnd needs its own JsonBegin before it.
  WideText& doc = g_report.head;
  if (g_report.failed) {
    doc.Append(L",\"error\":");
    doc.Append(g_report.failure.Get(), g_report.failure.Length());
  } else if (g_report.answer == JsonAnswer::Count) {
    doc.Append(L",\"count\":");
    AppendJsonNumber(doc, g_report.count);
  } else if (g_report.answer == JsonAnswer::Names) {
    doc.Append(L",\"count\":");
    AppendJsonNumber(doc, g_report.names);
    doc.Append(L",\"names\":[");
    if (g_report.names) doc.Append(g_report.list.Get(), g_report.list.Length());
    doc.Append(L"]");
  }
  doc.Append(L"}\n");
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
  WideText message;
  message.Append(problem);
  message.Append(subject);
  // Has to precede the lines below, since it clears both the failed flag and the failure text.
  JsonBegin(command, url, nullptr, JsonAnswer::None);
  WideText& f = g_report.failure;
  g_report.failed = true;
  f.Append(L"{\"operation\":\"command line\",\"message\":");
  AppendJsonString(f, message.Ok() ? message.Get() : nullptr);
  f.Append(L"}");
  return JsonEnd(kExitUsage);
}
