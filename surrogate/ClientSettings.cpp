#include "surrogate/ClientSettings.h"

#include <initializer_list>

#include "rules/SimulatorSettings.h"

void DropClientSettings() {
  for (const wchar_t* name : {rules::kDataVariable, rules::kStorageVariable}) SetEnvironmentVariableW(name, nullptr);
}
