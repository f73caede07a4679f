# include()d by the tests written in CMake: kelvane_verdict(PASSED FAILED)
# prints their closing line on standard output, which is what the judge
# reads. A script that stops with FATAL_ERROR prints none, so it fails.
function(kelvane_verdict passed failed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${passed} passed, ${failed} failed")
endfunction()
