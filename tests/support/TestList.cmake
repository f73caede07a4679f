# include()d by the checks over the tree's tests: kelvane_read_tests(BUILD
# JSON COUNT) sets JSON to what `ctest --show-only=json-v1` says of the
# tests of the build tree BUILD, and COUNT to the number of its tests.
function(kelvane_read_tests build json_var count_var)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --show-only=json-v1
                  WORKING_DIRECTORY ${build} OUTPUT_VARIABLE json RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "ctest --show-only failed with ${code}")
  endif()
  string(JSON count LENGTH "${json}" tests)
  set(${json_var} "${json}" PARENT_SCOPE)
  set(${count_var} ${count} PARENT_SCOPE)
endfunction()
