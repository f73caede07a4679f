#include "simulator/UserSettings.h"

#include <cwchar>

#include "com/RegistryText.h"
#include "rules/PathSpelling.h"
#include "rules/SimulatorSettings.h"
#include "simulator/Failure.h"

namespace {

// The text of a setting that could not be taken, from what the registry
// reader said of it.
HRESULT Refused(ScopedBstr* error, LONG result, const wchar_t* setting) {
  switch (result) {
    case ERROR_OUTOFMEMORY:
      return E_OUTOFMEMORY;
    case ERROR_DATATYPE_MISMATCH:
      return Fail(error, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                  {setting, L" is not a text (REG_SZ or REG_EXPAND_SZ); the simulator takes a folder's path there"});
    case ERROR_FILENAME_EXCED_RANGE:
      return Fail(error, HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE),
                  {setting, L" is longer than a path can be (32767 characters)"});
    default:
      return Fail(error, HRESULT_FROM_WIN32(static_cast<DWORD>(result)),
                  {L"cannot read the simulator's setting ", setting});
  }
}

}  // namespace

HRESULT ReadUserSetting(const wchar_t* setting, WideText* out, ScopedBstr* error) {
  const LONG result = ReadExpandedRegistryText(HKEY_CURRENT_USER, rules::kUserSettingsKey,
                                               std::wcsrchr(setting, L'\\') + 1, rules::kLongestSetting, out);
  if (result == ERROR_FILE_NOT_FOUND) return S_FALSE;
  if (result != ERROR_SUCCESS) return Refused(error, result, setting);
  if (!out->Length()) return S_FALSE;
  // A variable is read by its own process alone; the user's setting is read
  // by every process, each from its own current folder.
  WideText spelled;  // with backslashes, as the folder is read (Folders.h)
  spelled.Append(out->Get());
  if (!spelled.Ok()) return E_OUTOFMEMORY;
  for (size_t i = 0; i < spelled.Length(); ++i) {
    if (spelled.Data()[i] == L'/') spelled.Data()[i] = L'\\';
  }
  if (!rules::IsFullPath(spelled.Get())) {
    return Fail(error, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                {setting, L" \"", out->Get(), L"\" is not a full path; the simulator takes one folder for every "
                 L"process there"});
  }
  return S_OK;
}
