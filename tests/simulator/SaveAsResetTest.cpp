// SaveAs writes a domain into the controller's own storage folder, and only
// there; Reset brings a domain back to what was shipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/simulator/SimFixture.h"

namespace {

// Drives SaveAs, Reset and TypeNames through one command service of the controller "plant" and
// checks both the reply and the files on disk. SetUp ships two domains in the data folder; SaveAs
// puts a copy into the storage folder, reads then prefer that copy to a shipped domain of the same
// name, and Reset takes the copy away again. Malformed requests fail in the call's own hr with
// errorText, while failures met in carrying one out leave hr at S_OK and show in status, with the
// reason in data. Listings of the folders prove that nothing else was written.
std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  // Keeps a file that cannot be opened apart from an empty one, which gives "".
  if (!file) return "<missing>";
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// The name goes in as it is, quotes included, so that tests can build awkward arguments:
// backup.cfg gives -File "backup.cfg" -Mode Normal.
std::wstring SaveArgument(const std::wstring& name) { return L"-File \"" + name + L"\" -Mode Normal"; }

class SaveAsReset : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // Mixes what a shipped file may hold: a byte-order mark, CR LF ends, a blank line and a
    // two-byte character. It reads as three names: X1, x2 and café. In such literals a hex escape
    // runs on over any hex digits after it; the X ends \xBF, but a name starting with A to F would
    // need the literal split.
    WriteData(L"plant\\Axes", "\xEF\xBB\xBFX1\r\nx2\r\n\r\ncaf\xC3\xA9\r\n");
    // No mark and a bare LF, so a saved copy of Tools shows that SaveAs adds the mark itself.
    WriteData(L"plant\\Tools", "T1\n");
    service_ = Service(L"plant");
  }
  // The domain is the source and goes into the URL; the target name is inside the argument. The
  // temporary URL string lives until Send returns, so its c_str() stays valid for the call.
  SendResult Save(const wchar_t* domain, const std::wstring& argument) {
    return Send(service_.Get(), L"Get", (std::wstring(L"/plant/CONFIG/") + domain).c_str(),
                L"SaveAs", argument.c_str());
  }
  // On success data holds the names, each followed by a tab ("T1\t"); on failure it holds the
  // reason.
  SendResult Get(const wchar_t* domain) {
    return Send(service_.Get(), L"Get", (std::wstring(L"/plant/CONFIG/") + domain).c_str(),
                L"TypeNames", L"");
  }
  // Reset goes out as a "Set", unlike SaveAs, which is a "Get".
  SendResult Reset(const wchar_t* domain) {
    return Send(service_.Get(), L"Set", (std::wstring(L"/plant/CONFIG/") + domain).c_str(),
                L"Reset", L"");
  }
  ComPtr<ITavCommandService> service_;
};

TEST_F(SaveAsReset, SaveAsWritesTheDomainIntoStorageOnly) {
  const SendResult r = Save(L"Axes", SaveArgument(L"backup.cfg"));
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.status, S_OK);
  // A successful SaveAs carries no value, only its status.
  EXPECT_EQ(r.vt, VT_EMPTY);
  // Always a byte-order mark first, whatever the source file began with.
  EXPECT_EQ(ReadBytes(StoragePath(L"plant\\backup.cfg")), "\xEF\xBB\xBFX1\nx2\ncaf\xC3\xA9\n");
  // Nothing else: no temporary file left, the shipped data untouched.
  EXPECT_EQ(Listing(storage_), (std::vector<std::wstring>{L"plant", L"plant\\backup.cfg"}));
  EXPECT_EQ(Listing(data_), (std::vector<std::wstring>{L"plant", L"plant\\Axes", L"plant\\Tools"}));
  // The saved file is a domain of the controller from now on.
  EXPECT_EQ(Get(L"backup.cfg").data, L"X1\tx2\tcaf\u00e9\t");
  // Saving again replaces it.
  EXPECT_EQ(Save(L"Tools", SaveArgument(L"backup.cfg")).status, S_OK);
  // The file is replaced whole: none of the three names from Axes is left behind the one from
  // Tools.
  EXPECT_EQ(ReadBytes(StoragePath(L"plant\\backup.cfg")), "\xEF\xBB\xBFT1\n");
}

TEST_F(SaveAsReset, ResetAfterSaveAsOverADomainRestoresWhatWasShipped) {
  // The target has the name of a shipped domain, so the stored copy now hides the shipped Axes
  // without changing it.
  ASSERT_EQ(Save(L"Tools", SaveArgument(L"Axes")).status, S_OK);
  EXPECT_EQ(Get(L"Axes").data, L"T1\t");
  // The count follows the stored copy too: 1, where the shipped Axes would give 3.
  EXPECT_EQ(Send(service_.Get(), L"Get", L"/plant/CONFIG/Axes", L"NumChilds", L"").data, L"1");
  const SendResult r = Reset(L"Axes");
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.status, S_OK);
  EXPECT_EQ(r.vt, VT_EMPTY);
  EXPECT_EQ(Get(L"Axes").data, L"X1\tx2\tcaf\u00e9\t");
  // Reset deletes the stored file but leaves the controller's folder standing.
  EXPECT_EQ(Listing(storage_), (std::vector<std::wstring>{L"plant"}));
  // Reset of a shipped domain without a stored copy changes nothing.
  EXPECT_EQ(Reset(L"Axes").status, S_OK);
  EXPECT_EQ(Get(L"Axes").data, L"X1\tx2\tcaf\u00e9\t");
}

// No storage exists yet, and Reset must neither fail over that nor create it. The second call
// shows that the first left nothing behind that matters.
TEST_F(SaveAsReset, ResetBeforeAnythingWasStoredSucceedsAndMakesNothing) {
  EXPECT_EQ(Hex(Reset(L"Axes").status), Hex(S_OK));
  EXPECT_EQ(Hex(Reset(L"Axes").status), Hex(S_OK));
  EXPECT_TRUE(Listing(storage_).empty());
}

TEST_F(SaveAsReset, ResetOfADomainThatWasNeverShippedRemovesIt) {
  ASSERT_EQ(Save(L"Tools", SaveArgument(L"extra")).status, S_OK);
  // Succeeds because a stored copy is there to remove. With nothing shipped under that name, the
  // domain is then gone, and the second Reset below fails as for an unknown domain.
  EXPECT_EQ(Reset(L"extra").status, S_OK);
  const SendResult r = Get(L"extra");
  EXPECT_EQ(Hex(r.status), Hex(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  EXPECT_EQ(r.data, UnknownDomain(L"extra"));
  EXPECT_EQ(Hex(Reset(L"extra").status), Hex(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
}

TEST_F(SaveAsReset, SaveAsOfAnUnknownDomainWritesNothing) {
  const SendResult r = Save(L"Nosuch", SaveArgument(L"x"));
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(Hex(r.status), Hex(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  EXPECT_EQ(r.data, UnknownDomain(L"Nosuch"));
  // Not even the controller's folder is made when the source domain is unknown.
  EXPECT_TRUE(Listing(storage_).empty());
}

TEST_F(SaveAsReset, RefusedNamesAndMalformedArgumentsWriteNothingAnywhere) {
  const HRESULT kInvalidName = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  struct Case {
    std::wstring argument;
    HRESULT hr;
    std::wstring text;
  };
  // The common tail of the malformed texts. It starts with the quote that closes the echoed
  // argument, so an empty argument reads "": expected and so on.
  const std::wstring malformed = L"\": expected -File \"name\" -Mode Normal; ";
  // Two groups: arguments that parse but hold a refused name, and arguments that do not parse,
  // where one extra blank at either end is enough. In the quote case the name runs to the last "
  // -Mode Normal, not to the first quote, so it is a" -Mode Normal and fails on U+0022.
  const Case cases[] = {
      {SaveArgument(L"C:\\evil"), kInvalidName, L"SaveAs file name \"C:\\evil\" names a drive; "},
      {SaveArgument(L"\\evil"), kInvalidName, L"SaveAs file name \"\\evil\" is an absolute path; "},
      {SaveArgument(L"..\\..\\evil"), kInvalidName,
       L"SaveAs file name \"..\\..\\evil\" contains \"..\"; "},
      {SaveArgument(L"..\\Tools"), kInvalidName, L"SaveAs file name \"..\\Tools\" contains \"..\"; "},
      {SaveArgument(L"sub\\x"), kInvalidName, L"SaveAs file name \"sub\\x\" names a folder; "},
      {SaveArgument(L"NUL"), kInvalidName, L"SaveAs file name \"NUL\" is a device name; "},
      {SaveArgument(L"a?b"), kInvalidName,
       L"SaveAs file name \"a?b\" holds U+003F, which a file name cannot hold; "},
      {SaveArgument(L""), kInvalidName, L"SaveAs file name is empty; "},
      // A quote inside the name: the argument still parses, the name cannot be a file.
      {SaveArgument(L"a\" -Mode Normal"), kInvalidName,
       L"SaveAs file name \"a\" -Mode Normal\" holds U+0022, which a file name cannot hold; "},
      {L"", E_INVALIDARG, L"malformed SaveAs argument \"" + malformed},
      {L"-File \"x\"", E_INVALIDARG, L"malformed SaveAs argument \"-File \"x\"" + malformed},
      {L"-File x -Mode Normal", E_INVALIDARG,
       L"malformed SaveAs argument \"-File x -Mode Normal" + malformed},
      {L"-File \"x\" -Mode Fast", E_INVALIDARG,
       L"malformed SaveAs argument \"-File \"x\" -Mode Fast" + malformed},
      {L" -File \"x\" -Mode Normal", E_INVALIDARG,
       L"malformed SaveAs argument \" -File \"x\" -Mode Normal" + malformed},
      {L"-File \"x\" -Mode Normal ", E_INVALIDARG,
       L"malformed SaveAs argument \"-File \"x\" -Mode Normal " + malformed},
  };
  for (const Case& c : cases) {
    const SendResult r = Save(L"Axes", c.argument);
    EXPECT_EQ(Hex(r.hr), Hex(c.hr)) << c.argument;
    // The call itself failed, so the reason is in errorText rather than in data.
    EXPECT_EQ(r.errorText, c.text);
  }
  EXPECT_TRUE(Listing(storage_).empty());
  // Lists the whole root, so that a name such as ..\Tools that climbed out of its folder to
  // elsewhere below the root would show up.
  EXPECT_EQ(Listing(root_), (std::vector<std::wstring>{L"data", L"data\\plant", L"data\\plant\\Axes",
                                                        L"data\\plant\\Tools"}));
}

TEST_F(SaveAsReset, AFolderInTheWayOfASaveIsReported) {
  CreateDirectoryW(storage_.c_str(), nullptr);
  CreateDirectoryW(StoragePath(L"plant").c_str(), nullptr);
  // CreateDirectoryW makes one level at a time, hence the two calls before. Checking this one is
  // enough, as it fails if a parent is missing.
  ASSERT_TRUE(CreateDirectoryW(StoragePath(L"plant\\Dir").c_str(), nullptr));
  const SendResult r = Save(L"Axes", SaveArgument(L"Dir"));
  EXPECT_EQ(Hex(r.status), Hex(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)));
  EXPECT_EQ(r.data, L"cannot write \"" + StoragePath(L"plant\\Dir") +
                        L"\": a folder of that name is in the way; ");
  // The folder in the way stays, and the failed save leaves no temporary file beside it.
  EXPECT_EQ(Listing(storage_), (std::vector<std::wstring>{L"plant", L"plant\\Dir"}));
}

TEST_F(SaveAsReset, StorageThatCannotBeMadeIsReported) {
  // A file where the storage root should be.
  FILE* file = _wfopen(storage_.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  // Closed before the save, so that the file's presence, not an open handle, is what stops it.
  std::fclose(file);
  const SendResult r = Save(L"Axes", SaveArgument(L"x"));
  // The same code as for a folder in the way of a save; only the text tells the two apart.
  EXPECT_EQ(Hex(r.status), Hex(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)));
  EXPECT_EQ(r.data, L"cannot make the storage folder \"" + storage_ +
                        L"\": a file of that name is in the way; ");
}

}  // namespace
