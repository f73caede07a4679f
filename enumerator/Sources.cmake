# The enumerator layer's sources, named once for both builds: the 32-bit
# library (enumerator/CMakeLists.txt) and the 64-bit one that the 64-bit
# proxy/stub DLL links (x64/).
set(KELVANE_ENUMERATOR_SOURCES
  CharClass.cpp FilterPolicy.cpp NaturalCompare.cpp SortPolicy.cpp SourceRelease.cpp
  TypeNameEnum.cpp)
list(TRANSFORM KELVANE_ENUMERATOR_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
