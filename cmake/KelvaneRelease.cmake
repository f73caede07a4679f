# Release, the default build type, is what the SDK and the MSI ship: the
# optimisation the project is measured with, and symbols that the link keeps
# and kelvane_shipped_binary() then moves into a file of their own. Included
# before project(), so that these are the cache's first values and a -D on
# the command line still wins.
set(CMAKE_BUILD_TYPE Release CACHE STRING "Debug, Release (what ships), RelWithDebInfo or MinSizeRel")
set(CMAKE_C_FLAGS_RELEASE "-O2 -g -DNDEBUG" CACHE STRING "C flags of the shipped build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g -DNDEBUG" CACHE STRING "C++ flags of the shipped build")
# A tree configured before these defaults keeps its cached flags; the symbols
# that the shipped binaries' .debug files hold are made in any case.
add_compile_options("$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C,CXX>>:-g>")

# kelvane_shipped_binary(TARGET COMPONENT [DESTINATION]): in a Release build,
# TARGET's DLL or EXE is stripped after its link, and its symbols stay beside
# it in TARGET_FILE.debug, which the binary names by debug link (with a
# checksum, so that a debugger takes no stale file); the install puts them in
# DESTINATION, by default debug/.
function(kelvane_shipped_binary target component)
  set(destination debug)
  if(ARGC GREATER 2)
    set(destination ${ARGV2})
  endif()
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    return()
  endif()
  # objcopy writes a PE time stamp of its own: the current time, unless
  # SOURCE_DATE_EPOCH says otherwise. It gets the source's time.
  set(binary $<TARGET_FILE:${target}>)
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KELVANE_SOURCE_DATE_EPOCH} ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${binary}.debug ${binary}
    VERBATIM)
  install(FILES ${binary}.debug DESTINATION ${destination} COMPONENT ${component})
endfunction()
