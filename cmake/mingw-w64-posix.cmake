# What both cross toolchains of Kelvane share: Windows on the processor that
# the including toolchain names in CMAKE_SYSTEM_PROCESSOR, with MinGW-w64's
# posix thread model (which GoogleTest's std::mutex needs). Included by
# i686-w64-mingw32.cmake and x86_64-w64-mingw32.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(kelvane_mingw ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER   ${kelvane_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kelvane_mingw}-g++-posix)
set(CMAKE_RC_COMPILER  ${kelvane_mingw}-windres)

# Libraries, headers and packages come from the target's roots only, never
# from the host's /usr. A prefix named in CMAKE_PREFIX_PATH, such as the
# Kelvane SDK unpacked anywhere, is one of those roots.
set(CMAKE_FIND_ROOT_PATH /usr/${kelvane_mingw} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
unset(kelvane_mingw)
