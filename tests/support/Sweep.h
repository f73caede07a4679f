#pragma once
// The allocation-failure sweep: a scenario runs again and again with the
// k-th allocation of this thread failing, k = 1, 2, ..., until a run sees no
// injected failure. The scenario arms the failure around the calls under
// test only (its own preparation and checks run unarmed):
//
//   long points = Sweep("GetNoOfTypes", [&](Injection& fault) {
//     fault.Arm();
//     HRESULT hr = kelvane->GetNoOfTypes(nullptr, &n);
//     fault.Disarm();
//     ... checks, then a normal call that must succeed ...
//   });
//
// After every run each count of the leak check (live strings, module locks
// and whatever the program adds, such as its live objects of each class) must
// be back at its value before it; the sweep stops at the first run that
// breaks that. The number of injection points survived goes into the
// program's figures and the test output.
#include <functional>

namespace seam {

class Injection {
 public:
  explicit Injection(long k) : k_(k) {}
  Injection(const Injection&) = delete;
  Injection& operator=(const Injection&) = delete;
  ~Injection();

  long K() const { return k_; }
  // Makes the k-th allocation from now on this thread fail.
  void Arm();
  // Stops injecting; true if the failure happened.
  bool Disarm();
  bool Injected() const { return injected_; }

 private:
  long k_;
  bool armed_ = false;
  bool injected_ = false;
};

long Sweep(const char* scenario, const std::function<void(Injection&)>& run);

// A further count that every run of a sweep must leave as it found it, such
// as the references held on a fixture's fake controller objects; it counts
// while the returned guard lives.
class SweepCounter {
 public:
  SweepCounter(const char* name, std::function<long()> read);
  ~SweepCounter();
  SweepCounter(const SweepCounter&) = delete;
  SweepCounter& operator=(const SweepCounter&) = delete;
};

}  // namespace seam
