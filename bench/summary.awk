# Markdown tables from kelvane-bench's CSV, for the README:
#   awk -F, -f bench/summary.awk bench/results/bench.csv
# 1. Kelvane's time against each baseline at every n, with the goal.
# 2. Kelvane's time per name (and per step for the sorts) at every n.
# 3. The growth factors from the smallest to the largest n.
# 4. The memory figures.
function cell(key, n) { return (key SUBSEP n) in value ? value[key, n] : "" }
$1 == "time" {
  if (!($4 in seen)) { seen[$4] = 1; sizes[++nsizes] = $4 }
  if ($3 == "Kelvane") {
    if (!(($2) in perName)) order[++nworkloads] = $2
    perName[$2] = 1
    time[$2, $4] = sprintf("%.1f", $9)
    if ($11 != "") step[$2, $4] = sprintf("%.2f", $11)
  } else if ($12 != "") {
    key = $2 SUBSEP $3
    if (!(key in pairs)) { pairs[key] = 1; pairOrder[++npairs] = key; goal[key] = $13 }
    value[key, $4] = sprintf("%.2f", $12)
    if ($14 == "MISSED") value[key, $4] = "**" value[key, $4] "**"
  }
}
$1 == "growth" && ($3 == "Kelvane" || $3 == "bare network" || $3 == "random keys") {
  growth[++ngrowth] = "| " $2 " | " $3 " | " $16 " | " sprintf("%.2f", $12) " | " ($13 == "" ? "" : "<= " $13 " " $14) " |"
}
$1 == "memory" { memory[++nmemory] = "| " $3 " | " $15 " | " $16 " |" }
END {
  for (i = 2; i <= nsizes; ++i)  # in increasing order
    for (j = i; j > 1 && sizes[j - 1] + 0 > sizes[j] + 0; --j) { t = sizes[j]; sizes[j] = sizes[j - 1]; sizes[j - 1] = t }
  header = ""; rule = ""
  for (i = 1; i <= nsizes; ++i) { header = header " n = " sizes[i] " |"; rule = rule "---:|" }
  print "Kelvane's median time over the baseline's (bold: goal missed):\n"
  print "| workload | baseline | goal |" header
  print "|---|---|---|" rule
  for (p = 1; p <= npairs; ++p) {
    split(pairOrder[p], part, SUBSEP)
    line = "| " part[1] " | " part[2] " | " (goal[pairOrder[p]] == "" ? "" : "<= " goal[pairOrder[p]]) " |"
    for (i = 1; i <= nsizes; ++i) line = line " " cell(pairOrder[p], sizes[i]) " |"
    print line
  }
  print "\nKelvane's median time per name in ns (per compare-exchange step in brackets):\n"
  print "| workload |" header
  print "|---|" rule
  for (w = 1; w <= nworkloads; ++w) {
    line = "| " order[w] " |"
    for (i = 1; i <= nsizes; ++i) {
      t = ((order[w], sizes[i]) in time) ? time[order[w], sizes[i]] : ""
      if ((order[w], sizes[i]) in step) t = t " (" step[order[w], sizes[i]] ")"
      line = line " " t " |"
    }
    print line
  }
  print "\nGrowth from the smallest to the largest n:\n"
  print "| workload | series | basis | factor | goal |"
  print "|---|---|---|---:|---|"
  for (g = 1; g <= ngrowth; ++g) print growth[g]
  print "\nMemory and allocations:\n"
  print "| figure | value | |"
  print "|---|---:|---|"
  for (m = 1; m <= nmemory; ++m) print memory[m]
}
