// The spelling of paths: separators, the long-path prefixes, root folders.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "rules/PathSpelling.h"

namespace {

TEST(PathSpellingTest, SeparatorsAreBothSlashes) {
  EXPECT_TRUE(rules::IsSeparator(L'\\'));
  EXPECT_TRUE(rules::IsSeparator(L'/'));
  EXPECT_FALSE(rules::IsSeparator(L':'));
  // The terminating null is no separator, so a scan that skips separators stops at the end of the
  // text.
  EXPECT_FALSE(rules::IsSeparator(L'\0'));
  EXPECT_FALSE(rules::IsSeparator(L'\xFF0F'));  // the full-width solidus is none
}

// The flag is the second argument of WithoutLongPathPrefix and decides whether "\\.\" is taken off
// too; "\\?\" goes either way.
struct PrefixCase {
  const wchar_t* path;
  bool device;
  const wchar_t* plain;  // as read: "\\" when a share, then the rest
};

// The answer is an offset into the given path and a share flag, not a new string. For
// "\\?\UNC\server\share\x" it skips 8 characters and sets the flag, as the two backslashes of the
// share are not there to point at. A path without a prefix skips nothing.
TEST(PathSpellingTest, LongPathPrefixesReadAsThePlainPath) {
  const PrefixCase cases[] = {
      {L"\\\\?\\C:\\x", false, L"C:\\x"},
      {L"\\\\?\\UNC\\server\\share\\x", false, L"\\\\server\\share\\x"},
      {L"\\\\?\\UNC\\server\\share\\x", true, L"\\\\server\\share\\x"},
      {L"\\\\.\\C:\\x", true, L"C:\\x"},
      {L"\\\\.\\C:\\x", false, L"\\\\.\\C:\\x"},
      {L"\\\\?\\unc\\server", false, L"unc\\server"},  // the prefix is in capitals
      {L"\\\\server\\share", true, L"\\\\server\\share"},
      {L"//?/C:/x", true, L"//?/C:/x"},
      {L"C:\\x", true, L"C:\\x"},
      {L"\\\\?", true, L"\\\\?"},
      {L"", true, L""},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "path of " << std::wcslen(c.path) << " characters");
    const rules::PlainSpelling spelling = rules::WithoutLongPathPrefix(c.path, c.device);
    EXPECT_EQ(std::wstring(c.plain), (spelling.share ? L"\\\\" : L"") + std::wstring(c.path + spelling.skip));
  }
}

// Shared by the next two tests, so a new field or a changed order affects both tables.
struct RootCase {
  const wchar_t* path;
  bool root;
};

TEST(PathSpellingTest, RootFolders) {
  // A share stays a root up to its second name: "\\server\share" is one, "\\server\share\x" is
  // not. Text too short to name a folder, such as "" or "C", counts as a root as well.
  const RootCase cases[] = {
      {L"", true},           {L"C", true},         {L"C:", true},
      {L"\\\\server", true}, {L"\\\\server\\share", true}, {L"//server/share", true},
      {L"\\\\", true},       {L"C:\\x", false},    {L"\\\\server\\share\\x", false},
      {L"Cx", false},        {L"C:x", false},      {L"\\x", false},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "path of " << std::wcslen(c.path) << " characters");
    EXPECT_EQ(c.root, rules::IsRootFolder(c.path, std::wcslen(c.path)));
  }
}

TEST(PathSpellingTest, FullPaths) {
  // A drive needs its colon and a separator: "C:x" and "C:" are refused, though "C:" is a root
  // folder above. A prefix alone is not enough, since what follows it must be full itself:
  // "\\?\C:\x" passes and "\\?\x" does not.
  const RootCase cases[] = {  // `root` here: a full path
      {L"C:\\x", true},  {L"c:\\", true},     {L"\\\\server\\share", true}, {L"\\\\server\\x", true},
      {L"\\\\?\\C:\\x", true}, {L"", false},      {L"x", false},        {L"x\\y", false},
      {L"C:x", false},   {L"C:", false},      {L"\\x", false},      {L"%NOSUCHVAR%\\x", false},
      {L"\\\\?\\x", false}, {L"\\\\.\\x", false}, {L"\\\\?\\UNC\\server\\share", true}, {L"\\\\.\\C:\\x", true},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "path of " << std::wcslen(c.path) << " characters");
    EXPECT_EQ(c.root, rules::IsFullPath(c.path));
  }
}

}  // namespace
