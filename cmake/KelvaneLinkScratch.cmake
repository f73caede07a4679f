# The MinGW link rules hand the linker a target's objects as a temporary
# archive, <OBJECT_DIR>/objects.a, and leave it behind: a second copy of
# every object, a seventh of the build tree. Each rule now removes it once
# the link is done.
foreach(lang C CXX)
  foreach(rule CREATE_SHARED_MODULE CREATE_SHARED_LIBRARY LINK_EXECUTABLE)
    if(CMAKE_${lang}_${rule} MATCHES "objects\\.a")
      list(APPEND CMAKE_${lang}_${rule} "<CMAKE_COMMAND> -E rm -f <OBJECT_DIR>/objects.a")
    endif()
  endforeach()
endforeach()
