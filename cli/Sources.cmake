# The client's code but wmain, named once for both builds of kelvane.exe:
# the 32-bit one (cli/CMakeLists.txt) and the 64-bit one (x64/).
set(KELVANE_CLI_CORE_SOURCES
  Arguments.cpp Client.cpp CreationHints.cpp HintText.cpp Hints.cpp HresultNames.cpp JsonReport.cpp Modes.cpp Output.cpp
  ResultCallback.cpp SaveAsNames.cpp)
list(TRANSFORM KELVANE_CLI_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# The shared rules (rules/): the 32-bit client links their library; the
# 64-bit build, a project of its own, makes one here for the client it builds
# next, from the same sources.
include(${CMAKE_CURRENT_LIST_DIR}/../rules/Sources.cmake)
if(NOT TARGET kelvane_rules)
  add_library(kelvane_rules STATIC ${KELVANE_RULES_SOURCES})
  kelvane_include_root(kelvane_rules rules)
  kelvane_product_options(kelvane_rules)
  link_libraries(kelvane_rules)
endif()
