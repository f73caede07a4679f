// The main of every test program: GoogleTest plus the per-test leak check.
#include <gtest/gtest.h>

#include "tests/support/LeakCheck.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  leakcheck::Install();
  const int result = RUN_ALL_TESTS();
  return result != 0 ? result : (leakcheck::AnyLeaked() ? 1 : 0);
}
