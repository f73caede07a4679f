#pragma once
// The type names every workload runs over: realistic identifiers of 8 to 32
// characters, mixed case, most with a number inside, made by a fixed
// generator so that every run measures the same text.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <vector>

namespace bench {

// n names as BSTRs, and the packed list that a controller answers with: each
// name followed by one TAB. Owns every string.
class NameSet {
 public:
  explicit NameSet(size_t n, unsigned start = 20261222u);
  ~NameSet();
  NameSet(const NameSet&) = delete;
  NameSet& operator=(const NameSet&) = delete;

  size_t Size() const { return names_.size(); }
  BSTR const* Names() const { return names_.data(); }
  BSTR Packed() const { return packed_; }
  // The packed list as the VT_BSTR a client passes by value; still ours.
  VARIANT PackedVariant() const;

  // Characters of all names together, without terminators.
  size_t TextUnits() const { return textUnits_; }
  // Names made of letters only (the ones a letters filter lets through).
  size_t LetterOnlyNames() const { return letterOnly_; }

 private:
  std::vector<BSTR> names_;
  BSTR packed_ = nullptr;
  size_t textUnits_ = 0;
  size_t letterOnly_ = 0;
};

// The number of names whose packed list fills about `bytes` of text.
size_t NamesForPackedBytes(size_t bytes);

}  // namespace bench
