# The rules that the simulator, the domain and the client share, named once
# for the library (rules/CMakeLists.txt) and for the 64-bit client, which
# compiles them in (cli/Sources.cmake).
set(KELVANE_RULES_SOURCES DomainUrl.cpp FileNameRule.cpp PathSpelling.cpp SaveAsNameRule.cpp)
list(TRANSFORM KELVANE_RULES_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
