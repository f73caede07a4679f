#include "cli/SimulatorSettings.h"

#include <cwchar>

#include "cli/HintText.h"
#include "com/RegistryText.h"
#include "com/SystemText.h"
#include "kelvane.h"
#include "rules/PathSpelling.h"
#include "rules/SimulatorSettings.h"

namespace {

const FolderNames kNames[] = {
    {rules::kDataVariable, rules::kDataValue, rules::kDataSetting, L"--data", L"data folder"},
    {rules::kStorageVariable, rules::kStorageValue, rules::kStorageSetting, L"--storage", L"storage folder"},
};

void DropTrailingSeparators(WideText* path) {
  path->Truncate(rules::WithoutTrailingSeparators(path->Get(), path->Length()));
}

// The simulator's defaults: tavsim-data beside the registered tavsim.dll,
// and tavsim in the user's local application data (else the temporary folder).
void DefaultFolder(SimulatorFolder folder, WideText* out) {
  out->Clear();
  if (folder == SimulatorFolder::Data) {
    if (!RegisteredServerFolder(CLSID_TavControllerObject, out)) {
      out->Clear();
      out->Append(L"tavsim-data beside tavsim.dll, which is not registered");
      return;
    }
    out->Append(rules::kDefaultDataFolder);
    return;
  }
  if (ReadEnvironmentText(rules::kStorageBaseVariable, out) != S_OK && FAILED(ReadTemporaryFolder(out))) out->Clear();
  DropTrailingSeparators(out);
  out->Append(L'\\').Append(rules::kDefaultStorageFolder);
}

}  // namespace

const FolderNames& NamesOf(SimulatorFolder folder) { return kNames[folder == SimulatorFolder::Data ? 0 : 1]; }

bool ClientVariable(SimulatorFolder folder, WideText* out) {
  return ReadEnvironmentText(NamesOf(folder).variable, out) == S_OK;
}

FolderSource UserFolder(SimulatorFolder folder, WideText* out) {
  const LONG result = ReadExpandedRegistryText(HKEY_CURRENT_USER, rules::kUserSettingsKey, NamesOf(folder).value,
                                               kLongestFolderText, out);
  if (result == ERROR_SUCCESS && out->Length()) return FolderSource::UserSetting;
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
    out->Clear();
    out->Append(result == ERROR_DATATYPE_MISMATCH      ? L"it is not a text (REG_SZ or REG_EXPAND_SZ)"
                : result == ERROR_FILENAME_EXCED_RANGE ? L"it is longer than a path can be (32767 characters)"
                                                       : L"it cannot be read");
    return FolderSource::Refused;
  }
  DefaultFolder(folder, out);
  return FolderSource::Default;
}

void DescribeFolder(SimulatorFolder which, FolderSource source, const WideText& folder, WideText* out) {
  const FolderNames& names = NamesOf(which);
  out->Clear();
  if (source == FolderSource::Refused) {
    out->Append(names.setting).Append(L", which the simulator refuses: ").Append(folder.Get());
    return;
  }
  out->Append(L"\"").Append(folder.Get()).Append(L"\" (");
  out->Append(source == FolderSource::Variable      ? names.variable
              : source == FolderSource::UserSetting ? names.setting
                                                    : L"the default");
  out->Append(L")");
}

bool FullPath(const wchar_t* given, WideText* out) { return SUCCEEDED(ReadFullPath(given, out)); }

bool SameFolderText(const wchar_t* a, const wchar_t* b) {
  WideText full[2];
  const wchar_t* given[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    if (!FullPath(given[i], &full[i])) return false;
    for (size_t c = 0; c < full[i].Length(); ++c) {
      if (full[i].Data()[c] == L'/') full[i].Data()[c] = L'\\';
    }
    DropTrailingSeparators(&full[i]);
  }
  if (full[0].Length() != full[1].Length() || full[0].Length() > 0x7FFFFFFF) return false;
  const int length = static_cast<int>(full[0].Length());
  return CompareStringOrdinal(full[0].Get(), length, full[1].Get(), length, TRUE) == CSTR_EQUAL;
}
