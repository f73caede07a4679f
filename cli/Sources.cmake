# The client's code but wmain, named once for both builds of kelvane.exe:
# the 32-bit one (cli/CMakeLists.txt) and the 64-bit one (x64/).
set(KELVANE_CLI_CORE_SOURCES
  Arguments.cpp Client.cpp CreationHints.cpp HintText.cpp Hints.cpp HresultNames.cpp JsonReport.cpp Modes.cpp Output.cpp
  ResultCallback.cpp SaveAsNames.cpp SettingsCommand.cpp SimulatorSettings.cpp)
list(TRANSFORM KELVANE_CLI_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(KELVANE_CLI_DIR ${CMAKE_CURRENT_LIST_DIR})

# kelvane_add_cli(): the client for the tree's bitness, defined once for
# both: kelvane_cli_core, the code but wmain, which the client's unit tests
# link too, and kelvane_cli, kelvane.exe, built into KELVANE_BIN_DIR and
# installed into KELVANE_BIN_DESTINATION (the tree sets both).
function(kelvane_add_cli)
  add_library(kelvane_cli_core STATIC ${KELVANE_CLI_CORE_SOURCES})
  kelvane_include_root(kelvane_cli_core cli)
  target_link_libraries(kelvane_cli_core PUBLIC kelvane_interfaces kelvane_com kelvane_rules)
  kelvane_product_options(kelvane_cli_core)

  add_executable(kelvane_cli ${KELVANE_CLI_DIR}/Main.cpp)
  set_target_properties(kelvane_cli PROPERTIES OUTPUT_NAME kelvane RUNTIME_OUTPUT_DIRECTORY ${KELVANE_BIN_DIR})
  target_link_libraries(kelvane_cli PRIVATE kelvane_cli_core)
  target_compile_definitions(kelvane_cli PRIVATE KELVANE_VERSION_TEXT=L"${PROJECT_VERSION}")
  target_link_options(kelvane_cli PRIVATE -municode)
  kelvane_version_resource(kelvane_cli "Kelvane command-line client${KELVANE_DESCRIPTION_SUFFIX}")
  kelvane_product_options(kelvane_cli)
  kelvane_static_runtime(kelvane_cli)
  kelvane_shipped_binary(kelvane_cli tools ${KELVANE_DEBUG_DESTINATION})
  install(TARGETS kelvane_cli RUNTIME DESTINATION ${KELVANE_BIN_DESTINATION} COMPONENT tools)
endfunction()
