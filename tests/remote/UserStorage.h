#pragma once
// The user's own storage setting of the simulator, for the life of one
// test: what the simulator in the surrogate uses, since the surrogate drops
// the variables of whichever client started it. The remote tests have a
// prefix of their own and run one after another, so its HKEY_CURRENT_USER is
// theirs; the setting goes (and the key, once empty) when the guard does.
#include <windows.h>

#include <string>

class UserStorageSetting {
 public:
  explicit UserStorageSetting(const std::wstring& folder) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"StorageFolder", REG_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  ~UserStorageSetting() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"StorageFolder");
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);  // refused while anything else is left in it
  }
  UserStorageSetting(const UserStorageSetting&) = delete;
  UserStorageSetting& operator=(const UserStorageSetting&) = delete;

 private:
  static constexpr const wchar_t* kKey = L"Software\\Kelvane\\Simulator";
};
