# cmake -DCTEST=<ctest> -DBUILD=<build tree> -P CheckLabels.cmake
# Fails, naming them, when tests of the tree carry none of the four labels.
include(${CMAKE_CURRENT_LIST_DIR}/support/Verdict.cmake)
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N -LE "^(unit|end-to-end|reliability|bench)$"
                RESULT_VARIABLE code OUTPUT_VARIABLE listed)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${code}):\n${listed}")
endif()
if(NOT listed MATCHES "\nTotal Tests: 0\n")
  message(FATAL_ERROR "tests without unit, end-to-end, reliability or bench:\n${listed}")
endif()
kelvane_verdict(1 0)
