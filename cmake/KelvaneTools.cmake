# The host's tools and folders that the build runs or reads, found where
# Debian puts them; a -D of the variable names another place. A missing one
# stops the configure, naming what installs it. Shared by the 32-bit build
# and the 64-bit one (x64/), each with its own toolchain's widl.
function(kelvane_require variable what)
  if(NOT ${variable})
    message(FATAL_ERROR "${what} is missing: scripts/bootstrap.sh installs it")
  endif()
endfunction()

set(KELVANE_TOOL_PREFIX ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
find_program(KELVANE_WIDL ${KELVANE_TOOL_PREFIX}-widl HINTS /usr/bin)
kelvane_require(KELVANE_WIDL "The IDL compiler ${KELVANE_TOOL_PREFIX}-widl")
# The IDL files of the system's interfaces, which kelvane.idl imports. They
# are host files, outside the target's roots.
find_path(KELVANE_WINE_IDL_DIR unknwn.idl HINTS /usr/include/wine/wine/windows
          NO_CMAKE_FIND_ROOT_PATH)
kelvane_require(KELVANE_WINE_IDL_DIR "The system's IDL files (unknwn.idl)")
# Found by CMake with the toolchain; the tests read tables with it.
set(KELVANE_OBJDUMP ${CMAKE_OBJDUMP})
kelvane_require(KELVANE_OBJDUMP "${KELVANE_TOOL_PREFIX}-objdump")
kelvane_require(CMAKE_OBJCOPY "${KELVANE_TOOL_PREFIX}-objcopy")
# The shell that runs the build's and the tests' scripts.
find_program(KELVANE_BASH bash HINTS /usr/bin /bin)
kelvane_require(KELVANE_BASH "bash")
