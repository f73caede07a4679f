#pragma once
// The module as DllMain starts it (its class table, its handle, its type
// library's identifier), stopped again when this goes: DllGetClassObject and
// DllCanUnloadNow then run the server's own code inside the test program.
#include <gtest/gtest.h>

#include "com/ComModule.h"
#include "kelvane.h"
#include "server/ClassTable.h"

namespace rel {

class ModuleStarted {
 public:
  ModuleStarted() {
    EXPECT_EQ(S_OK, g_module.Init(g_classTable, GetModuleHandleW(nullptr), &LIBID_KELVANELib));
  }
  ~ModuleStarted() { g_module.Term(); }
  ModuleStarted(const ModuleStarted&) = delete;
  ModuleStarted& operator=(const ModuleStarted&) = delete;
};

}  // namespace rel
