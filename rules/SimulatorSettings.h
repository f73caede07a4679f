#pragma once
// The names of the simulator's two folder settings, which the simulator
// reads, the surrogate drops from the environment it was started with, and
// the client shows and sets: a variable of the environment for each (which
// applies to its own process alone), a value of the user's registry for
// each, and the defaults.
#include <cstddef>

namespace rules {

constexpr wchar_t kDataVariable[] = L"TAVSIM_DATA";
constexpr wchar_t kStorageVariable[] = L"TAVSIM_STORAGE";

// Below HKEY_CURRENT_USER; the values DataFolder and StorageFolder.
constexpr wchar_t kUserSettingsKey[] = L"Software\\Kelvane\\Simulator";
constexpr wchar_t kDataValue[] = L"DataFolder";
constexpr wchar_t kStorageValue[] = L"StorageFolder";
// Each value by the full name that texts give it.
constexpr wchar_t kDataSetting[] = L"HKEY_CURRENT_USER\\Software\\Kelvane\\Simulator\\DataFolder";
constexpr wchar_t kStorageSetting[] = L"HKEY_CURRENT_USER\\Software\\Kelvane\\Simulator\\StorageFolder";
// The longest value taken, in characters: the longest path Windows has.
constexpr size_t kLongestSetting = 32767;

// The defaults: the data folder beside the simulator's module; the storage
// root in the user's local application data, else the temporary folder.
constexpr wchar_t kDefaultDataFolder[] = L"tavsim-data";
constexpr wchar_t kStorageBaseVariable[] = L"LOCALAPPDATA";
constexpr wchar_t kDefaultStorageFolder[] = L"tavsim";

}  // namespace rules
