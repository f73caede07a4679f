# The COM class layer's library, defined once for both builds: the 32-bit one
# (com/CMakeLists.txt) and the 64-bit one (x64/), whose kelvaneauto.dll links
# it as the 32-bit one does.
set(KELVANE_COM_SOURCES
  ComCategories.cpp ComClassFactory.cpp ComModule.cpp ComRegistryScript.cpp ComTypeLib.cpp
  ModuleEntryPoints.cpp ModulePath.cpp)
list(TRANSFORM KELVANE_COM_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

function(kelvane_add_com_layer)
  add_library(kelvane_com STATIC ${KELVANE_COM_SOURCES})
  kelvane_include_root(kelvane_com com)
  target_link_libraries(kelvane_com PUBLIC ole32 oleaut32 uuid user32 advapi32)
  kelvane_product_options(kelvane_com)
endfunction()
