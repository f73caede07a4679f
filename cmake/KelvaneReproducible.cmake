# Two builds of the same source give the same bytes, wherever and whenever
# they run:
# - one time for everything that records a time: SOURCE_DATE_EPOCH from the
#   environment at configure time, else the time of the last commit, else 0;
# - no build folder in the objects: the source and build folders are mapped
#   to /kelvane/src and /kelvane/build in file names, __FILE__ and the debug
#   information (the build folder last, so that it wins when it lies inside
#   the source folder; the layers' include roots, cmake/KelvaneLayers.cmake,
#   map to the source folder after both);
# - no link time in the PE headers;
# The 64-bit side (x64/), a project of its own inside the main build tree,
# includes this too, with the main tree's time and folders:
# KELVANE_SOURCE_DATE_EPOCH_GIVEN, KELVANE_SOURCE_DIR and KELVANE_MAIN_BINARY_DIR.
if(DEFINED KELVANE_SOURCE_DATE_EPOCH_GIVEN)
  set(KELVANE_SOURCE_DATE_EPOCH ${KELVANE_SOURCE_DATE_EPOCH_GIVEN})
elseif(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KELVANE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE KELVANE_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_result)
  if(NOT git_result EQUAL 0 OR KELVANE_SOURCE_DATE_EPOCH STREQUAL "")
    set(KELVANE_SOURCE_DATE_EPOCH 0)
  endif()
endif()
if(NOT KELVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not '${KELVANE_SOURCE_DATE_EPOCH}'")
endif()

set(KELVANE_RECORDED_SOURCE_DIR /kelvane/src)
set(mapped_source ${CMAKE_SOURCE_DIR})
set(mapped_binary ${CMAKE_BINARY_DIR})
if(DEFINED KELVANE_MAIN_BINARY_DIR)
  set(mapped_source ${KELVANE_SOURCE_DIR})
  set(mapped_binary ${KELVANE_MAIN_BINARY_DIR})
endif()
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${mapped_source}=${KELVANE_RECORDED_SOURCE_DIR}>
                    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${mapped_binary}=/kelvane/build>)
add_link_options(-Wl,--no-insert-timestamp)
