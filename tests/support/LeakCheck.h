#pragma once
// Every test must leave the process as it found it: no live BSTR made through
// the seam and no module lock left behind. The test programs' main installs
// this check; a test that leaks is reported by name and fails the program.
#include <gtest/gtest.h>

#include <vector>

namespace leakcheck {

// Adds the listener; returns a function telling whether any test leaked.
void Install();
bool AnyLeaked();

// A further count that every test must leave as it found it (a test program
// may add its own, e.g. live objects of one class). `name` must live for the
// program; add them before the tests run.
typedef long (*Counter)();
void AddCounter(const char* name, Counter read);

// Every count the check watches, read now: live BSTRs, module locks, then
// the added counters in the order they came.
struct Reading {
  const char* name;
  long value;
};
std::vector<Reading> ReadAll();

}  // namespace leakcheck
