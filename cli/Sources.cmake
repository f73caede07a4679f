# The client's code but wmain, named once for both builds of kelvane.exe:
# the 32-bit one (cli/CMakeLists.txt) and the 64-bit one (x64/).
set(KELVANE_CLI_CORE_SOURCES
  Arguments.cpp Client.cpp CreationHints.cpp HintText.cpp Hints.cpp HresultNames.cpp JsonReport.cpp Modes.cpp Output.cpp
  ResultCallback.cpp SaveAsNames.cpp SettingsCommand.cpp SimulatorSettings.cpp)
list(TRANSFORM KELVANE_CLI_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
