#include "surrogate/ClientSettings.h"

#include <initializer_list>

void DropClientSettings() {
  for (const wchar_t* name : {L"TAVSIM_DATA", L"TAVSIM_STORAGE"}) SetEnvironmentVariableW(name, nullptr);
}
