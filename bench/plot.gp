# Time per name against the number of names, from kelvane-bench's CSV:
#   gnuplot -e "csv='bench.csv'; png='bench.png'" bench/plot.gp
# Left the linear workloads with their baselines, right the sorts (Kelvane
# solid, the bare network dashed, std::sort dotted).
set terminal pngcairo size 1400,560 font ",10"
set output png
set logscale xy
set xrange [700:1500000]
set format x "%.0s%c"
set xlabel "names"
set ylabel "ns per name"
set grid
set key top left font ",9"
set multiplot layout 1,2

# The rows of one series: n and the median time per name.
pick(w, s) = sprintf("< awk -F, '$1 == \"time\" && $2 == \"%s\" && $3 == \"%s\" { print $4, $9 }' '%s'", w, s, csv)

set title "Unpack, Next, Clone and their baselines"
plot pick("Unpack", "Kelvane") using 1:2 with linespoints lw 2 lc 1 pt 7 title "Unpack", \
     pick("Unpack", "floor") using 1:2 with linespoints lw 1 lc 1 dt 2 pt 6 title "Unpack floor", \
     pick("Next", "Kelvane") using 1:2 with linespoints lw 2 lc 2 pt 7 title "Next (256)", \
     pick("Next", "SysAllocString copies") using 1:2 with linespoints lw 1 lc 2 dt 2 pt 6 title "SysAllocString copies (256)", \
     pick("Next filtered", "Kelvane") using 1:2 with linespoints lw 2 lc 3 pt 5 title "Next filtered", \
     pick("Clone", "Kelvane") using 1:2 with linespoints lw 2 lc 4 pt 7 title "Clone", \
     pick("Clone", "SysAllocString copies") using 1:2 with linespoints lw 1 lc 4 dt 2 pt 6 title "SysAllocString copies + array"

set title "Sort: Kelvane, bare network (dashed), std::sort (dotted)"
plot for [m in "1 2 6 7 8"] pick("Sort ".m, "Kelvane") using 1:2 with linespoints lw 2 lc int(m) pt 7 title "Sort ".m, \
     for [m in "1 2 6 7 8"] pick("Sort ".m, "bare network") using 1:2 with linespoints lw 1 lc int(m) dt 2 pt 6 notitle, \
     for [m in "1 2 6 7 8"] pick("Sort ".m, "std::sort") using 1:2 with linespoints lw 1 lc int(m) dt 3 pt 1 notitle
unset multiplot
