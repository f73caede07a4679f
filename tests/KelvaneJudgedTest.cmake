# kelvane_add_test(NAME <name> JUDGE gtest|summary COMMAND <program> [ARG...]
#                  [WORKING_DIRECTORY <dir>])
# The one way a test is added: its command runs under tests/support/judge.sh,
# which passes it only on what it printed (a GoogleTest program's closing
# summary against the tests it lists, or any other program's closing line
# "N passed, 0 failed"), never on an exit status alone. A program that is an
# executable target of the build runs under the emulator of the directory
# that adds the test, as CTest would run it.
set(KELVANE_JUDGE ${CMAKE_CURRENT_LIST_DIR}/support/judge.sh)

function(kelvane_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;JUDGE;WORKING_DIRECTORY" "COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND OR NOT arg_JUDGE MATCHES "^(gtest|summary)$" OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelvane_add_test(NAME n JUDGE gtest|summary COMMAND ...): ${ARGV}")
  endif()
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    get_target_property(type ${program} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(program ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>)
    endif()
  endif()
  set(directory "")
  if(arg_WORKING_DIRECTORY)
    set(directory WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${KELVANE_BASH} ${KELVANE_JUDGE} ${arg_JUDGE} ${program} ${arg_COMMAND}
           ${directory})
endfunction()
