# Runs kelvane-bench --quick in the working directory and checks its CSV:
# the header, and rows of every workload, of the growth and of the memory.
include(${CMAKE_CURRENT_LIST_DIR}/../support/Verdict.cmake)
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE "${CSV}")
execute_process(COMMAND ${emulator} "${BENCH}" --quick --csv "${CSV}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "kelvane-bench --quick exited with ${code}\n${out}\n${err}")
endif()
if(NOT EXISTS "${CSV}")
  message(FATAL_ERROR "kelvane-bench --quick wrote no ${CSV}\n${out}")
endif()

file(STRINGS "${CSV}" rows)
list(GET rows 0 header)
set(expected_header "kind,workload,series,n,repetitions,median_ns,min_ns,max_ns,ns_per_name,steps,ns_per_step,ratio,goal,verdict,bytes,detail")
if(NOT header STREQUAL expected_header)
  message(FATAL_ERROR "unexpected CSV header: ${header}")
endif()
set(checked 0)
foreach(prefix
    "time,Unpack,Kelvane," "time,Unpack,floor," "time,Next,Kelvane," "time,Next,SysAllocString copies,"
    "time,Next filtered,Kelvane," "time,Clone,Kelvane," "time,Clone,SysAllocString copies,"
    "time,Sort 1,bare network," "time,Sort 2,std::sort," "time,Sort 6,Kelvane," "time,Sort 7,Kelvane,"
    "time,Sort 8,bare network," "time,GetAllTypeNames,Unpack alone," "time,GetNoOfTypes,SendCommand + %d,"
    "growth,Unpack,Kelvane," "growth,Sort 6,Kelvane," "memory,Unpack,peak extra (counted),"
    "memory,Unpack,peak extra (process working set)," "memory,Unpack,GetAllTypeNames peak extra (counted),"
    "memory,Unpack,GetAllTypeNames peak extra (process working set),")
  set(found FALSE)
  foreach(row IN LISTS rows)
    string(FIND "${row}" "${prefix}" at)
    if(at EQUAL 0)
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no row starting with '${prefix}' in ${CSV}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
kelvane_verdict(${checked} 0)
