/*
 * Stores what the workloads measured and derives the rest when it is written out: cost per unit
 * and per step, ratios, verdicts and growth. The table and the CSV go through the same helpers, so
 * they agree apart from rounding. In a comparison the first series is the one being judged, and
 * the later ones are what it is measured against. Faults appear in the printed output only.
 */
#include "bench/Report.h"

#include <map>

namespace bench {
namespace {

double PerUnit(const Comparison& c, const Series& s) {
  return c.units ? s.stats.median / static_cast<double>(c.units) : 0;
}
double PerStep(const Series& s) {
  return s.steps > 0 ? s.stats.median / static_cast<double>(s.steps) : 0;
}
// Above 1 means the first series was slower: 12 ms against a baseline of 10 ms gives 1.2.
double Ratio(const Comparison& c, const Series& baseline) {
  return baseline.stats.median > 0 ? c.series.front().stats.median / baseline.stats.median : 0;
}
const char* Verdict(double value, double goal) {
  // A goal of 0 means none is set and gives an empty verdict; a value equal to its goal is met.
  if (goal <= 0) return "";
  return value <= goal ? "met" : "MISSED";
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}
std::string Millis(double ns) { return Fixed(ns / 1e6, 3); }

// A CSV field, quoted when it holds a separator or a quote.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote is doubled inside a quoted field, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void Report::AddFault(const std::string& fault) { faults_.push_back(fault); }

// Compares each series with itself at the smallest and largest n it was measured at. For Kelvane
// without steps, 40 ns a name at 1,000 names and 50 ns at 1,000,000 give a factor of 1.25, within
// the goal of 1.5. The map orders the rows by workload and then series name, and its pointers stay
// valid because nothing is added to comparisons_ meanwhile.
std::vector<Report::Growth> Report::Growths() const {
  // Per workload and series: the comparison at the smallest and the largest n.
  std::map<std::pair<std::string, std::string>, std::pair<const Comparison*, const Comparison*>>
      ends;
  for (const Comparison& c : comparisons_) {
    for (const Series& s : c.series) {
      // A new key starts with two null pointers, so the first comparison fills both ends; later
      // ones replace an end only when strictly smaller or larger.
      auto& end = ends[{c.workload, s.name}];
      if (!end.first || c.n < end.first->n) end.first = &c;
      if (!end.second || c.n > end.second->n) end.second = &c;
    }
  }
  auto find = [](const Comparison* c, const std::string& name) -> const Series* {
    for (const Series& s : c->series) {
      if (s.name == name) return &s;
    }
    return nullptr;
  };
  std::vector<Growth> growths;
  for (const auto& entry : ends) {
    const Comparison* small = entry.second.first;
    const Comparison* large = entry.second.second;
    if (small->n == large->n) continue;
    // Both lookups succeed, since a key exists only because these comparisons hold a series of
    // that name.
    const Series* a = find(small, entry.first.second);
    const Series* b = find(large, entry.first.second);
    const bool kelvane = entry.first.second == "Kelvane";
    if (a->steps > 0 && b->steps > 0) {
      growths.push_back({entry.first.first, entry.first.second, "per step", small->n, large->n,
                         PerStep(*b) / PerStep(*a), kelvane ? kFlatWithin : 0});
      // What n log^2 n allows per name, to set the per-name figure against.
      const double allowed = (static_cast<double>(b->steps) / large->units) /
                             (static_cast<double>(a->steps) / small->units);
      // Steps per name rise with n, so this row has goal 0 and is reported without a verdict: 50
      // steps a name growing to 100 shows 2.00x.
      growths.push_back({entry.first.first, entry.first.second, "per name (steps per name grow " +
                                                                     Fixed(allowed, 2) + "x)",
                         small->n, large->n, PerUnit(*large, *b) / PerUnit(*small, *a), 0});
    } else {
      growths.push_back({entry.first.first, entry.first.second, "per name", small->n, large->n,
                         PerUnit(*large, *b) / PerUnit(*small, *a), kelvane ? kFlatWithin : 0});
    }
  }
  return growths;
}

void Report::Print(FILE* out) const {
  std::fprintf(out, "%-16s %8s  %-24s %11s %7s %10s %10s %7s  %s\n", "workload", "n", "series",
               "median ms", "spread", "ns/name", "ns/step", "ratio", "goal");
  for (const Comparison& c : comparisons_) {
    for (const Series& s : c.series) {
      // Position decides, not the name: the first series gets no ratio, so a lone series leaves
      // that column blank.
      const bool kelvane = &s == &c.series.front();
      char ratio[16] = "";
      char goal[24] = "";
      if (!kelvane) std::snprintf(ratio, sizeof ratio, "%.2f", Ratio(c, s));
      if (s.goal > 0)
        std::snprintf(goal, sizeof goal, "<= %.1f %s", s.goal, Verdict(Ratio(c, s), s.goal));
      char step[16] = "";
      if (s.steps > 0) std::snprintf(step, sizeof step, "%.2f", PerStep(s));
      std::fprintf(out, "%-16s %8zu  %-24s %11s %6.1f%% %10.1f %10s %7s  %s\n",
                   c.workload.c_str(), c.n, s.name.c_str(), Millis(s.stats.median).c_str(),
                   100 * s.stats.Spread(), PerUnit(c, s), step, ratio, goal);
    }
  }
  const std::vector<Growth> growths = Growths();
  if (!growths.empty()) {
    std::fprintf(out, "\n%-16s %-24s %-40s %7s  %s\n", "growth", "series", "basis", "factor",
                 "goal");
    for (const Growth& g : growths) {
      char goal[24] = "";
      if (g.goal > 0) std::snprintf(goal, sizeof goal, "<= %.1f %s", g.goal, Verdict(g.factor, g.goal));
      std::fprintf(out, "%-16s %-24s %-40s %7.2f  %s\n", g.workload.c_str(), g.series.c_str(),
                   (g.basis + ", " + std::to_string(g.from) + " -> " + std::to_string(g.to)).c_str(),
                   g.factor, goal);
    }
  }
  if (!memory_.empty()) {
    std::fprintf(out, "\n%-44s %14s  %s\n", "memory", "bytes", "");
    for (const MemoryFigure& m : memory_)
      std::fprintf(out, "%-44s %14.0f  %s\n", m.what.c_str(), m.bytes, m.detail.c_str());
  }
  for (const std::string& fault : faults_) std::fprintf(out, "FAULT: %s\n", fault.c_str());
}

bool Report::WriteCsv(const std::string& path) const {
  FILE* csv = std::fopen(path.c_str(), "w");
  if (!csv) return false;
  std::fprintf(csv,
               "kind,workload,series,n,repetitions,median_ns,min_ns,max_ns,ns_per_name,steps,"
               "ns_per_step,ratio,goal,verdict,bytes,detail\n");
  for (const Comparison& c : comparisons_) {
    for (const Series& s : c.series) {
      const bool kelvane = &s == &c.series.front();
      std::fprintf(csv, "time,%s,%s,%zu,%zu,%.0f,%.0f,%.0f,%.3f,", Field(c.workload).c_str(),
                   Field(s.name).c_str(), c.n, s.stats.repetitions, s.stats.median, s.stats.min,
                   s.stats.max, PerUnit(c, s));
      // Empty fields keep the later columns aligned with the header when there are no steps.
      if (s.steps > 0)
        std::fprintf(csv, "%lld,%.4f,", s.steps, PerStep(s));
      else
        std::fprintf(csv, ",,");
      if (!kelvane) std::fprintf(csv, "%.4f", Ratio(c, s));
      std::fprintf(csv, ",");
      if (s.goal > 0) std::fprintf(csv, "%.2f,%s", s.goal, Verdict(Ratio(c, s), s.goal));
      else std::fprintf(csv, ",");
      std::fprintf(csv, ",,per %s\n", c.unit.c_str());
    }
  }
  for (const Growth& g : Growths()) {
    // The n column holds a range such as 1000->1000000 here, and the factor goes in the ratio
    // column.
    std::fprintf(csv, "growth,%s,%s,%zu->%zu,,,,,,,,%.4f,", Field(g.workload).c_str(),
                 Field(g.series).c_str(),
                 g.from, g.to, g.factor);
    if (g.goal > 0) std::fprintf(csv, "%.2f,%s", g.goal, Verdict(g.factor, g.goal));
    else std::fprintf(csv, ",");
    std::fprintf(csv, ",,%s\n", Field(g.basis).c_str());
  }
  for (const MemoryFigure& m : memory_)
    std::fprintf(csv, "memory,Unpack,%s,,,,,,,,,,,,%.0f,%s\n", Field(m.what).c_str(), m.bytes,
                 Field(m.detail).c_str());
  // Output is buffered, so a full disk may show only when fclose flushes. The error flag has to be
  // read before the stream is closed, and fclose stands first in the test so that it runs even
  // after a write error.
  const bool written = std::ferror(csv) == 0;
  return std::fclose(csv) == 0 && written;
}

}  // namespace bench
