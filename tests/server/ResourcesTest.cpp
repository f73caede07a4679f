// The resources of kelvane.dll: the registry script, the type library, the
// project name, the manifest and the version information.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/server/ServerPaths.h"
#include "tests/server/ServerTest.h"
#include "tests/support/WinePath.h"

namespace {

// Reads in binary mode, so no line ending is translated. A file that cannot be opened gives an
// empty string, which the callers refuse before they compare.
std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;) bytes.append(buffer, n);
    fclose(f);
  }
  return bytes;
}

class ResourcesTest : public ServerTest {
 protected:
  std::string Resource(const wchar_t* type, WORD id) {
    HRSRC found = FindResourceW(server_.Module(), MAKEINTRESOURCEW(id), type);
    if (!found) return "<missing>";
    // LockResource points into the loaded module, so there is nothing to free. The string copies
    // by explicit size, because a type library holds zero bytes that would end a C string early.
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(server_.Module(), found)));
    return std::string(bytes, SizeofResource(server_.Module(), found));
  }
  std::wstring VersionText(const std::vector<BYTE>& info, const wchar_t* name) {
    wchar_t* text = nullptr;
    UINT length = 0;
    // Version texts are stored per language and code page, named by the eight hex digits; a text
    // under another block is not found.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) {
      return L"<missing>";
    }
    // VerQueryValueW points into info rather than allocating, so the text is copied here and
    // nothing is freed.
    return text;
  }
};

TEST_F(ResourcesTest, RegistryScriptAndTypeLibraryAreTheBuiltFiles) {
  const std::string script = FileBytes(DriveZPath(KELVANE_RGS_UNIX_PATH));
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(script, Resource(L"REGISTRY", 101));
  const std::string tlb = FileBytes(KelvaneTlbPath());
  ASSERT_FALSE(tlb.empty());
  EXPECT_EQ(tlb, Resource(L"TYPELIB", 1));
}

TEST_F(ResourcesTest, ProjectNameAndManifest) {
  wchar_t name[32] = {};
  // The result is the number of characters without the terminating null, 7 for "Kelvane".
  EXPECT_EQ(7, LoadStringW(server_.Module(), 100, name, 32));
  EXPECT_STREQ(L"Kelvane", name);

  const std::string manifest = Resource(MAKEINTRESOURCEW(24), 2);  // RT_MANIFEST
  EXPECT_NE(std::string::npos, manifest.find("<requestedExecutionLevel level=\"asInvoker\""))
      << manifest;
  // Without a dependency element the DLL asks for no side-by-side assembly.
  EXPECT_EQ(std::string::npos, manifest.find("<dependency")) << manifest;
}

TEST_F(ResourcesTest, VersionInformation) {
  const std::wstring path = KelvaneDllPath();
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The path "\\" selects the fixed numeric block. The pointer leads into info, which must stay
  // unchanged while it is used.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);
  // One project version, written by the build as numbers and as text: the
  // product's numbers are the file's, the texts spell them, the fourth is 0.
  EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
  EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
  EXPECT_EQ(0u, LOWORD(fixed->dwFileVersionLS));
  EXPECT_NE(0u, fixed->dwFileVersionMS | HIWORD(fixed->dwFileVersionLS)) << "no version at all";
  const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L".0";
  EXPECT_EQ(numbers, VersionText(info, L"FileVersion"));
  EXPECT_EQ(numbers, VersionText(info, L"ProductVersion"));
  EXPECT_EQ(L"Kelvane configuration-domain component", VersionText(info, L"FileDescription"));
  EXPECT_EQ(L"Kelvane", VersionText(info, L"ProductName"));
  EXPECT_EQ(L"The Kelvane developers", VersionText(info, L"CompanyName"));
  EXPECT_EQ(L"kelvane.dll", VersionText(info, L"OriginalFilename"));
}

}  // namespace
