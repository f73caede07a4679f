#pragma once
// kelvane --json: for scripts, every command writes one JSON document on
// stdout instead of plain lines, success or failure:
//
//   {"command":"types","url":"/demo/CONFIG/Axes","count":2,"names":["Axis1","Axis2"]}
//   {"command":"count","url":"/demo/CONFIG/Axes","count":35}
//   {"command":"save","url":"/demo/CONFIG/Axes","file":"backup.cfg"}
//   {"command":"reset","url":"/demo/CONFIG/Axes"}
//   {"command":"count","url":"/demo/CONFIG/Nope","error":{"operation":"Init",
//    "hresult":"0x80070002","name":"HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)",
//    "trace":"Couldn't create controller connection:KelvaneImpl[104]; "}}
//   {"command":"types","url":"/demo/CONFIG/Axes","error":{"operation":"command line",
//    "message":"unknown sort mode: sideways"}}
//
// A wrong command line gives the last form: "command" and "url" as far as
// they were read (null otherwise) and the message that stderr shows.
//
// "names" keep the order in which the enumerator handed them out (after any
// --sort and --filter) and "count" is their number; "name" is null for an
// HRESULT without a symbolic name, "trace" null when there is no trace. The
// document is plain ASCII: every character outside it is written as a \u
// escape of its UTF-16 code unit, so any name, even a lone surrogate, comes
// through exactly whatever the console or pipe does with encodings. The
// diagnostics on stderr and the exit status stay as they are without --json.
#include <windows.h>

// What a successful document holds after the URL.
enum class JsonAnswer { Names, Count, None };

// Starts the document for `command` ("types"...), `url` and, when not null,
// `file`; from then on the calls below collect into it instead of printing.
void JsonBegin(const wchar_t* command, const wchar_t* url, const wchar_t* file, JsonAnswer answer);
bool JsonActive();

void JsonAddName(const wchar_t* name);
void JsonSetCount(long count);
// The failure that ended the request; only the first one counts.
void JsonSetFailure(const wchar_t* operation, HRESULT hr, const wchar_t* trace);
// An accepted request whose outcome is unknown, in place of a failure:
//   "error":{"operation":"SaveAs","outcome":"unknown","message":"..."}
void JsonSetUnknown(const wchar_t* operation, const wchar_t* message);

// Writes the document and a line feed on stdout, and returns `exitStatus`;
// kExitFailed when memory ran out on the way (nothing is written then).
int JsonEnd(int exitStatus);

// Writes the document of a wrong command line; returns kExitUsage.
int JsonUsageError(const wchar_t* command, const wchar_t* url, const wchar_t* problem,
                   const wchar_t* subject);
