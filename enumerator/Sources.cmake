# The enumerator layer's library, defined once for both builds: the 32-bit
# one (enumerator/CMakeLists.txt) and the 64-bit one that the 64-bit
# proxy/stub DLL links (x64/).
set(KELVANE_ENUMERATOR_SOURCES
  CharClass.cpp FilterPolicy.cpp NaturalCompare.cpp SortPolicy.cpp SourceRelease.cpp
  TypeNameEnum.cpp)
list(TRANSFORM KELVANE_ENUMERATOR_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

function(kelvane_add_enumerator_layer)
  add_library(kelvane_enumerator STATIC ${KELVANE_ENUMERATOR_SOURCES})
  kelvane_include_root(kelvane_enumerator enumerator)
  target_link_libraries(kelvane_enumerator PUBLIC kelvane_interfaces kelvane_com)
  kelvane_product_options(kelvane_enumerator)
endfunction()
