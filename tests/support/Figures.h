#pragma once
// The figures that a test program reports at its end: injection points
// survived, requests and threads held under load, random cases tried and
// hostile inputs tried, each by scenario, with the total of each group.
//
//   figures::Add("random cases", "URL grammar", 20000);
//   -> [ FIGURES  ] random cases: 20000 (URL grammar 20000)
#include <string>

namespace figures {

void Add(const std::string& group, const std::string& item, long long count);

}  // namespace figures
