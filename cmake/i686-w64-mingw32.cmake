# Cross toolchain: 32-bit Windows with MinGW-w64 (posix thread model, see
# mingw-w64-posix.cmake beside this file), run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-posix.cmake)

# Programs that a build runs (tests) run under Wine in the build tree's own
# prefix, never ~/.wine.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix wine)
