// No half-written file is ever served: a save writes a temporary file whose
// name no domain can have, a controller that opens removes those that dead
// writers left, and no name reaches another file through its short name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "com/ScopedHandle.h"
#include "tests/simulator/SimFixture.h"

namespace {

const HRESULT kInvalidName = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);

class TemporaryFiles : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\nB\n");
    WriteData(L"plant\\averylongdomainname", "Long\n");
  }
  void WriteStored(const std::wstring& name, const std::string& bytes) {
    CreateDirectoryW(storage_.c_str(), nullptr);
    CreateDirectoryW(StoragePath(L"plant").c_str(), nullptr);
    FILE* file = _wfopen(StoragePath(L"plant\\" + name).c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
};

TEST_F(TemporaryFiles, OpeningRemovesWhatDeadWritersLeftAndKeepsLiveOnes) {
  // Two files as a killed save leaves them, half written; one that a writer
  // at work holds open, as every writer does until its rename.
  WriteStored(L"~tavsim-4242-1.tmp", "Torn\nha");
  WriteStored(L"~tavsim-4242-2.tmp", "");
  WriteStored(L"~tavsim-77-9.tmp", "Busy\n");
  WriteStored(L"Kept", "K\n");
  ScopedHandle live(CreateFileW(StoragePath(L"plant\\~tavsim-77-9.tmp").c_str(),
                                GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(live);
  ComPtr<ITavCommandService> service = Service(L"plant");
  EXPECT_EQ(Listing(storage_), (std::vector<std::wstring>{L"plant", L"plant\\Kept",
                                                          L"plant\\~tavsim-77-9.tmp"}));
  live.Close();
  // Binding opens the controller too.
  EXPECT_TRUE(Bind(L"/plant/CONFIG/Axes"));
  EXPECT_EQ(Listing(storage_), (std::vector<std::wstring>{L"plant", L"plant\\Kept"}));
  EXPECT_EQ(Send(service.Get(), L"Get", L"/plant/CONFIG/Kept", L"TypeNames", L"").data, L"K\t");
}

TEST_F(TemporaryFiles, ATemporaryFileIsNeverADomain) {
  WriteStored(L"~tavsim-4242-1.tmp", "Torn\nha");
  ComPtr<ITavCommandService> service = Service(L"plant");
  // Left by a writer that died after the controller opened.
  WriteStored(L"~tavsim-4242-3.tmp", "Torn\nha");
  for (const wchar_t* url : {L"/plant/CONFIG/~tavsim-4242-3.tmp", L"/plant/CONFIG/~TAVSI~1.TMP"}) {
    for (const wchar_t* attribute : {L"TypeNames", L"NumChilds"}) {
      const SendResult r = Send(service.Get(), L"Get", url, attribute, L"");
      EXPECT_EQ(Hex(r.status), Hex(kInvalidName)) << std::wstring(url);
    }
    const SendResult reset = Send(service.Get(), L"Set", url, L"Reset", L"");
    EXPECT_EQ(Hex(reset.status), Hex(kInvalidName));
  }
  SendResult bound;
  EXPECT_FALSE(Bind(L"/plant/CONFIG/~tavsim-4242-3.tmp", &bound));
  EXPECT_EQ(Hex(bound.status), Hex(kInvalidName));
}

TEST_F(TemporaryFiles, AShortNameNeverReachesAnotherFile) {
  wchar_t shortPath[MAX_PATH];
  const DWORD n = GetShortPathNameW(DataPath(L"plant\\averylongdomainname").c_str(), shortPath, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::wstring full = shortPath;
  const std::wstring shortName = full.substr(full.rfind(L'\\') + 1);
  ASSERT_NE(shortName.find(L'~'), std::wstring::npos) << "the file system gave no short name";
  ComPtr<ITavCommandService> service = Service(L"plant");
  const std::wstring url = L"/plant/CONFIG/" + shortName;
  const SendResult read = Send(service.Get(), L"Get", url.c_str(), L"TypeNames", L"");
  EXPECT_EQ(Hex(read.status), Hex(kInvalidName));
  EXPECT_EQ(read.data, L"domain name \"" + shortName +
                                L"\" holds \"~\", which the file system may read as another "
                                L"file's short name; ");
  // Saving under the short name of a stored copy would overwrite that copy.
  const std::wstring argument = L"-File \"" + shortName + L"\" -Mode Normal";
  const SendResult save = Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"SaveAs", argument.c_str());
  EXPECT_EQ(Hex(save.hr), Hex(kInvalidName));
  EXPECT_TRUE(Listing(storage_).empty());
}

TEST_F(TemporaryFiles, ASaveWaitsForAReaderThatHoldsItsTarget) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  ASSERT_EQ(Send(service.Get(), L"Get", L"/plant/CONFIG/averylongdomainname", L"SaveAs",
                 L"-File \"Target\" -Mode Normal").status,
            S_OK);
  // Another process reads the target as the simulator's readers do; it lets
  // go a moment after the save began.
  ScopedHandle reader(CreateFileW(StoragePath(L"plant\\Target").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
  ASSERT_TRUE(reader);
  std::thread letGo([&] {
    Sleep(300);
    reader.Close();
  });
  const SendResult save = Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"SaveAs",
                               L"-File \"Target\" -Mode Normal");
  letGo.join();
  EXPECT_EQ(Hex(save.status), Hex(S_OK)) << std::string(save.data.begin(), save.data.end());
  EXPECT_EQ(Send(service.Get(), L"Get", L"/plant/CONFIG/Target", L"TypeNames", L"").data, L"A\tB\t");
  EXPECT_EQ(Listing(storage_), (std::vector<std::wstring>{L"plant", L"plant\\Target"}));
}

}  // namespace
