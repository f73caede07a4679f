#include "cli/SettingsCommand.h"

#include <memory>
#include <new>

#include "cli/Client.h"
#include "cli/HresultNames.h"
#include "cli/Output.h"
#include "cli/SimulatorSettings.h"
#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "com/ScopedRegKey.h"
#include "kelvane.h"

namespace {

constexpr SimulatorFolder kFolders[] = {SimulatorFolder::Data, SimulatorFolder::Storage};

// A name of a controller that the check opens: any plain name does, since
// the simulator judges its folders before it looks for the controller.
constexpr wchar_t kCheckController[] = L"kelvane-settings-check";

void WriteText(Stream stream, const WideText& text) {
  Write(stream, text.Get(), text.Length());
  Write(stream, L"\n", 1);
}

void Show() {
  for (SimulatorFolder folder : kFolders) {
    WideText user, variable, described, line;
    const FolderSource source = UserFolder(folder, &user);
    const bool set = ClientVariable(folder, &variable);
    DescribeFolder(folder, set ? FolderSource::Variable : source, set ? variable : user, &described);
    line.Append(NamesOf(folder).noun).Append(L", in process: ").Append(described.Get());
    WriteText(Stream::Out, line);
    DescribeFolder(folder, source, user, &described);
    line.Restart();
    line.Append(NamesOf(folder).noun).Append(L", out of process: ").Append(described.Get());
    WriteText(Stream::Out, line);
  }
}

void Failed(const wchar_t* what, LONG error) {
  WideText code;
  DescribeHresult(HRESULT_FROM_WIN32(static_cast<DWORD>(error)), &code);
  WriteLine(Stream::Err, L"kelvane: ", what, code.Get());
}

// One registry value as it was, bytes and type, so that it can be put back.
struct SavedValue {
  bool present = false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::unique_ptr<BYTE[]> bytes;
};

LONG Save(HKEY key, const wchar_t* name, SavedValue* saved) {
  DWORD size = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, &saved->type, nullptr, &size);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return result;
    saved->bytes.reset(new (std::nothrow) BYTE[size ? size : 1]);
    if (!saved->bytes) return ERROR_OUTOFMEMORY;
    saved->size = size;
    result = RegQueryValueExW(key, name, nullptr, &saved->type, saved->bytes.get(), &saved->size);
    if (result == ERROR_SUCCESS) {
      saved->present = true;
      return ERROR_SUCCESS;
    }
    size = saved->size;
  }
  return result;
}

LONG Restore(HKEY key, const wchar_t* name, const SavedValue& saved) {
  if (saved.present) return RegSetValueExW(key, name, 0, saved.type, saved.bytes.get(), saved.size);
  const LONG result = RegDeleteValueW(key, name);
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

LONG SetText(HKEY key, const wchar_t* name, const wchar_t* text) {
  const size_t length = wcslen(text);
  if (length > kLongestFolderText) return ERROR_FILENAME_EXCED_RANGE;
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
}

// This process's simulator variables dropped for the life of the guard, as
// the surrogate drops them, then given back.
class HiddenVariables {
 public:
  HiddenVariables() {
    for (int i = 0; i < 2; ++i) {
      m_set[i] = ClientVariable(kFolders[i], &m_values[i]);
      SetEnvironmentVariableW(NamesOf(kFolders[i]).variable, nullptr);
    }
  }
  ~HiddenVariables() {
    for (int i = 0; i < 2; ++i) {
      if (m_set[i]) SetEnvironmentVariableW(NamesOf(kFolders[i]).variable, m_values[i].Get());
    }
  }
  HiddenVariables(const HiddenVariables&) = delete;
  HiddenVariables& operator=(const HiddenVariables&) = delete;

 private:
  WideText m_values[2];
  bool m_set[2] = {false, false};
};

// Asks the simulator, loaded here, whether it takes its folders as the
// settings now give them where no variable applies: S_OK when it does, its
// refusal with its text in `text`, S_FALSE when it cannot be loaded here.
HRESULT AskTheSimulator(WideText* text) {
  const HiddenVariables hidden;
  const ComApartment com(COINIT_MULTITHREADED);
  if (FAILED(com.Result())) return S_FALSE;
  ComPtr<ITavControllerObject> controller;
  if (FAILED(CoCreateInstance(CLSID_TavControllerObject, nullptr, CLSCTX_INPROC_SERVER, IID_ITavControllerObject,
                              controller.ReceiveVoid()))) {
    return S_FALSE;
  }
  ScopedBstr name;
  if (!name.Assign(kCheckController)) return E_OUTOFMEMORY;
  const HRESULT hr = controller->InitController(name.Get());
  if (SUCCEEDED(hr) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) return S_OK;
  ComPtr<ITavErrorSource> source;
  ScopedBstr said;
  if (SUCCEEDED(controller.As(IID_ITavErrorSource, &source)) && SUCCEEDED(source->GetErrorText(said.Receive()))) {
    text->Append(said.Get());
  }
  // The simulator's text ends as a part of an error trace does.
  size_t length = text->Length();
  while (length && (text->Get()[length - 1] == L' ' || text->Get()[length - 1] == L';')) --length;
  text->Truncate(length);
  return hr;
}

bool KeyIsEmpty(HKEY key) {
  DWORD subkeys = 0, values = 0;
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS &&
         subkeys == 0 && values == 0;
}

void RemoveKeyIfEmpty(const wchar_t* path) {
  ScopedRegKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) return;
  const bool empty = KeyIsEmpty(key.Get());
  key.Reset();
  if (empty) RegDeleteKeyW(HKEY_CURRENT_USER, path);
}

// The settings' key, and HKEY_CURRENT_USER\Software\Kelvane above it, go
// once nothing is left in them.
void RemoveEmptyKeys() {
  RemoveKeyIfEmpty(rules::kUserSettingsKey);
  RemoveKeyIfEmpty(L"Software\\Kelvane");
}

// Holds the one lock of every kelvane settings that writes, so that one
// that puts refused values back cannot undo another's.
class WritersLock {
 public:
  WritersLock() : m_mutex(CreateMutexW(nullptr, FALSE, L"Local\\Kelvane.SimulatorSettings")) {
    if (!m_mutex) return;
    const DWORD waited = WaitForSingleObject(m_mutex.Get(), 30000);
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~WritersLock() {
    if (m_held) ReleaseMutex(m_mutex.Get());
  }
  WritersLock(const WritersLock&) = delete;
  WritersLock& operator=(const WritersLock&) = delete;
  bool Held() const { return m_held; }

 private:
  ScopedHandle m_mutex;
  bool m_held = false;
};

int Change(const Arguments& arguments) {
  const WritersLock lock;
  if (!lock.Held()) {
    WriteLine(Stream::Err, L"kelvane: another kelvane settings did not let the settings go within 30 seconds");
    return kExitFailed;
  }
  ScopedRegKey key;
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, rules::kUserSettingsKey, 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Receive(), nullptr);
  if (result != ERROR_SUCCESS) {
    Failed(L"cannot open HKEY_CURRENT_USER\\Software\\Kelvane\\Simulator: ", result);
    return kExitFailed;
  }
  const wchar_t* given[] = {arguments.dataFolder, arguments.storageFolder};
  WideText full[2];
  for (int i = 0; i < 2; ++i) {
    if (!given[i]) continue;
    if (!FullPath(given[i], &full[i])) {
      WriteLine(Stream::Err, L"kelvane: cannot make a full path of the folder \"", given[i], L"\"");
      return kExitFailed;
    }
    given[i] = full[i].Get();
  }
  SavedValue saved[2];
  for (int i = 0; i < 2 && result == ERROR_SUCCESS; ++i) result = Save(key.Get(), NamesOf(kFolders[i]).value, &saved[i]);
  if (result != ERROR_SUCCESS) {
    Failed(L"cannot read the settings: ", result);
    key.Reset();
    RemoveEmptyKeys();
    return kExitFailed;
  }
  for (int i = 0; i < 2 && result == ERROR_SUCCESS; ++i) {
    const wchar_t* value = NamesOf(kFolders[i]).value;
    if (arguments.clearSettings) {
      result = RegDeleteValueW(key.Get(), value);
      if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
    } else if (given[i]) {
      result = SetText(key.Get(), value, given[i]);
    }
  }
  HRESULT refusal = S_OK;
  WideText said;
  if (result == ERROR_SUCCESS && !arguments.clearSettings) refusal = AskTheSimulator(&said);
  if (result != ERROR_SUCCESS || FAILED(refusal)) {
    for (int i = 0; i < 2; ++i) {
      const LONG restored = Restore(key.Get(), NamesOf(kFolders[i]).value, saved[i]);
      if (restored != ERROR_SUCCESS) Failed(L"cannot put the previous setting back, which is lost: ", restored);
    }
    if (result != ERROR_SUCCESS) {
      Failed(L"cannot write the settings: ", result);
    } else {
      WideText code;
      DescribeHresult(refusal, &code);
      WriteLine(Stream::Err, L"kelvane: the simulator refuses the settings: ", said.Length() ? said.Get() : code.Get());
    }
    key.Reset();
    RemoveEmptyKeys();
    return kExitFailed;
  }
  if (refusal == S_FALSE) {
    WriteLine(Stream::Err, L"kelvane: note: tavsim.dll cannot be loaded in this program, so the settings are not "
                           L"checked now; the simulator checks them whenever a controller opens");
  }
  key.Reset();
  RemoveEmptyKeys();
  Show();
  return kExitDone;
}

}  // namespace

int RunSettings(const Arguments& arguments) {
  if (!arguments.clearSettings && !arguments.dataFolder && !arguments.storageFolder) {
    Show();
    return kExitDone;
  }
  return Change(arguments);
}

void WarnOfClientFolders() {
  for (SimulatorFolder folder : kFolders) {
    WideText variable, user, described, line;
    if (!ClientVariable(folder, &variable)) continue;
    const FolderSource source = UserFolder(folder, &user);
    if (source != FolderSource::Refused && SameFolderText(variable.Get(), user.Get())) continue;
    DescribeFolder(folder, source, user, &described);
    const FolderNames& names = NamesOf(folder);
    line.Append(L"kelvane: warning: ").Append(names.variable).Append(L" is \"").Append(variable.Get());
    line.Append(L"\", which the surrogate does not read: its simulator uses ").Append(described.Get());
    line.Append(L"; to use it there too: kelvane settings ").Append(names.option).Append(L" \"");
    line.Append(variable.Get()).Append(L"\"");
    WriteText(Stream::Err, line);
  }
}
