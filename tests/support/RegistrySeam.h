#pragma once
// The test-only registry seam: it takes the place of the import slot through
// which the product's code (and the test programs) open registry keys, so
// that a test can make opening one key fail with an error of its choice.
// Every other open goes to the system unchanged.
#include <windows.h>

namespace seam {

// Until the guard goes, opening a key whose path ends with `pathEnd`
// (ignoring case) fails with `error`, on every thread.
class RegistryOpenFailure {
 public:
  RegistryOpenFailure(const wchar_t* pathEnd, LONG error);
  ~RegistryOpenFailure();
  RegistryOpenFailure(const RegistryOpenFailure&) = delete;
  RegistryOpenFailure& operator=(const RegistryOpenFailure&) = delete;
  // How many opens were refused so far.
  long Refused() const;
};

}  // namespace seam
