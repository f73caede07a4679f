#pragma once
// One plain file name: what a component that keeps a file under a name it
// was given (a controller, a domain, a SaveAs target) accepts, so that the
// name reaches exactly one file beside the others. The rules are looked at
// in this order, and the first one broken is the answer.
#include <cstddef>

namespace rules {

constexpr size_t kLongestFileName = 255;

enum class FileNameFlaw {
  kNone,
  kEmpty,
  kTooLong,             // more than kLongestFileName characters
  kAbsolutePath,        // starts with a separator
  kDrive,               // starts with a drive letter and ":"
  kDotDot,              // holds ".."
  kFolder,              // holds a separator further on
  kForbiddenCharacter,  // below U+0020, or one of < > : " | ? *
  kTilde,               // "~": the file system may read it as another file's short name
  kTrailingDotOrBlank,  // which the file system drops
  kDeviceName,          // CON, NUL, COM1... in every folder, also with an extension
};

struct FileNameVerdict {
  FileNameFlaw flaw;
  wchar_t unit;  // the offending character of kForbiddenCharacter, else 0
};

// The first rule that `name` (null counts as empty) breaks.
FileNameVerdict CheckPlainFileName(const wchar_t* name);

// The part before the first dot, without trailing blanks, is one of the
// names that Windows resolves to a device in every folder.
bool IsDeviceName(const wchar_t* name);

}  // namespace rules
