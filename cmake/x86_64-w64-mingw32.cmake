# Cross toolchain of the 64-bit client side: x86_64 Windows with MinGW-w64
# (posix thread model, as the 32-bit side), run under 64-bit Wine. The main
# build uses it for the x64/ project; a 64-bit client project of your own
# may use it too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)

# Libraries, headers and packages come from the target's roots only, as on
# the 32-bit side; a prefix named in CMAKE_PREFIX_PATH, such as the Kelvane
# SDK, is one of those roots.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
