# Cross toolchain of the 64-bit client side: x86_64 Windows with MinGW-w64
# (posix thread model, as the 32-bit side: see mingw-w64-posix.cmake beside
# this file), run under 64-bit Wine. The main build uses it for the x64/
# project; a 64-bit client project of your own may use it too.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake)
