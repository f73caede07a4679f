#pragma once
// A rule's table: for each answer, the names that must give it.
#include <string>
#include <vector>

template <class Flaw>
struct RuleRow {
  Flaw flaw;
  std::vector<std::wstring> names;
};

// "name of N characters, row R", for the failure message of a row's name.
inline std::string RowName(size_t row, const std::wstring& name) {
  return "row " + std::to_string(row) + ", name of " + std::to_string(name.size()) + " characters";
}
