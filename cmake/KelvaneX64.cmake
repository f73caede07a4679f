# The 64-bit client side (x64/), built by the 64-bit toolchain as a project of
# its own inside this tree (x64/ under the build folder) on every build, after
# widl has made the header and the GUID definitions it compiles. Installing
# this tree installs its pieces too, each in the component it belongs to.
include(ExternalProject)

find_program(KELVANE_CXX64 x86_64-w64-mingw32-g++-posix HINTS /usr/bin)
if(NOT KELVANE_CXX64)
  message(FATAL_ERROR "The 64-bit MinGW-w64 compiler is missing: scripts/bootstrap.sh installs it")
endif()

set(KELVANE_X64_BINARY_DIR ${CMAKE_BINARY_DIR}/x64)
set(KELVANE_X64_BIN_DIR ${CMAKE_BINARY_DIR}/bin/x64)
ExternalProject_Add(kelvane_x64
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/x64
  BINARY_DIR ${KELVANE_X64_BINARY_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/x86_64-w64-mingw32.cmake
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DKELVANE_VERSION=${PROJECT_VERSION}
             -DKELVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}
             -DKELVANE_GENERATED_DIR=${KELVANE_GENERATED_DIR}
             -DKELVANE_BIN_DIR=${KELVANE_X64_BIN_DIR}
             -DKELVANE_SOURCE_DATE_EPOCH_GIVEN=${KELVANE_SOURCE_DATE_EPOCH}
             -DKELVANE_MAIN_BINARY_DIR=${CMAKE_BINARY_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS kelvane_idl)

foreach(component runtime tools Unspecified)
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --install \"${KELVANE_X64_BINARY_DIR}\"
                                        --prefix \"\${CMAKE_INSTALL_PREFIX}\" --component ${component}
                                RESULT_VARIABLE result)
                if(result)
                  message(FATAL_ERROR \"installing the 64-bit side (${component}) failed\")
                endif()"
          COMPONENT ${component})
endforeach()
