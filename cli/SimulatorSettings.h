#pragma once
// The simulator's two folder settings, as this client can tell them: its own
// environment variables, which apply only where the simulator runs in this
// process, and the user's own settings in the registry, which apply wherever
// it runs and alone in Kelvane's surrogate (which drops the variables of the
// client that started it). The simulator reads the same values
// (rules/SimulatorSettings.h names them); what a value means as a folder
// (its full path, the folder rules) the simulator alone decides.
#include <windows.h>

#include "com/WideText.h"
#include "rules/SimulatorSettings.h"

enum class SimulatorFolder { Data, Storage };

struct FolderNames {
  const wchar_t* variable;  // "TAVSIM_DATA"
  const wchar_t* value;     // the registry value: "DataFolder"
  const wchar_t* setting;   // its full name, as the simulator's texts give it
  const wchar_t* option;    // of kelvane settings: "--data"
  const wchar_t* noun;      // "data folder"
};
const FolderNames& NamesOf(SimulatorFolder folder);

// The longest folder text the simulator takes, in characters.
constexpr size_t kLongestFolderText = rules::kLongestSetting;

// Where the folder that a simulator uses comes from.
enum class FolderSource { Variable, UserSetting, Default, Refused };

// This process's variable for `folder`, when it is set and not empty.
bool ClientVariable(SimulatorFolder folder, WideText* out);

// The folder of a simulator that reads no variable: the user's setting (a
// REG_EXPAND_SZ expanded here), else the default. Refused, with the reason
// in `out`, for a setting that the simulator cannot take as it stands (not a
// text, too long, not readable). E_OUTOFMEMORY aside, never fails.
FolderSource UserFolder(SimulatorFolder folder, WideText* out);

// The folder that `source` and the text `folder` describe, as one short
// phrase: `"C:\x" (TAVSIM_DATA)`, `"C:\y" (the default)`, or the setting
// and why the simulator refuses it.
void DescribeFolder(SimulatorFolder which, FolderSource source, const WideText& folder, WideText* out);

// The full path of `given`, as this process's current folder makes it (a
// relative setting would mean another folder in every process that reads
// it); false when the system cannot make one or memory runs out.
bool FullPath(const wchar_t* given, WideText* out);

// Whether two folder texts are one folder as their spelling tells: the same
// full path, case and trailing separators aside. (A link or another drive
// to the same place is not told; the simulator itself follows those.)
bool SameFolderText(const wchar_t* a, const wchar_t* b);
