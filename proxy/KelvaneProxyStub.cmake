# kelvane_add_proxy_stub(TARGET IDL WIDL): the proxy/stub DLL of an IDL file,
# built by the toolchain in use with that toolchain's widl, so that a 32-bit
# and a 64-bit build each make their own from the same sources. The IDL's
# imports come from KELVANE_WINE_IDL_DIR (cmake/KelvaneTools.cmake).
#
# widl's stubless output (-Oicf) builds with the MinGW headers and rpcrt4;
# KELVANE_WIRE selects the wire form of the methods that need one. The
# names of GetAllTypeNames and UnpackTypeNames cross packed (NamesWire.c),
# and the enumerator is made on the caller's side by the enumerator layer,
# linked in (the tree provides it as kelvane_enumerator). Every
# warning is an error here: a misplaced rpcproxy.h only warns, and its proxies
# then have wrong tables.
set(KELVANE_PROXY_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
# The proxy/stub class, which the DLL registers and the installer writes.
set(KELVANE_PROXY_CLSID "{0xD07DB835,0x5F6A,0x4D93,{0x85,0x5A,0x3F,0xD8,0x8E,0x01,0xC0,0x1F}}")

function(kelvane_add_proxy_stub target idl widl)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}-generated)
  file(MAKE_DIRECTORY ${gen})
  add_custom_command(
    OUTPUT ${gen}/kelvane_wire.h ${gen}/kelvane_p.c ${gen}/dlldata.c ${gen}/kelvane_wire_i.c
    COMMAND ${widl} -I${KELVANE_WINE_IDL_DIR} -DKELVANE_WIRE -Oicf
            -h -H ${gen}/kelvane_wire.h -p -P ${gen}/kelvane_p.c
            -u -U ${gen}/kelvane_wire_i.c ${idl}
    COMMAND ${widl} -I${KELVANE_WINE_IDL_DIR} -DKELVANE_WIRE --dlldata-only
            --dlldata=${gen}/dlldata.c ${idl}
    DEPENDS ${idl}
    COMMENT "widl: proxy/stub code of ${idl}"
    VERBATIM)
  add_library(${target} MODULE
    ${KELVANE_PROXY_SOURCE_DIR}/ProxyFile.c
    ${KELVANE_PROXY_SOURCE_DIR}/DllData.c
    ${KELVANE_PROXY_SOURCE_DIR}/RemNextWire.c
    ${KELVANE_PROXY_SOURCE_DIR}/NamesWire.c
    ${KELVANE_PROXY_SOURCE_DIR}/NamesBlock.cpp
    ${KELVANE_PROXY_SOURCE_DIR}/ProxyModule.cpp
    ${gen}/kelvane_wire_i.c
    ${KELVANE_PROXY_SOURCE_DIR}/kelvaneps.def)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME kelvaneps
                        KELVANE_WIRE_HEADER_DIR ${gen} KELVANE_PROXY_CLSID "${KELVANE_PROXY_CLSID}")
  target_include_directories(${target} PRIVATE ${gen})
  # The enumerator that the caller's side makes (NamesWire.c), which the tree
  # that builds this DLL provides as kelvane_enumerator. The C++ code sees the
  # clients' header; only the wire code sees the wire's.
  kelvane_include_root(${target} proxy)
  target_link_libraries(${target} PRIVATE kelvane_enumerator)
  target_compile_definitions(${target} PRIVATE REGISTER_PROXY_DLL WIN32_LEAN_AND_MEAN
    "PROXY_CLSID_IS=${KELVANE_PROXY_CLSID}")
  target_compile_options(${target} PRIVATE -Wall -Werror)
  target_link_libraries(${target} PRIVATE rpcrt4 oleaut32 ole32 uuid)
  target_link_options(${target} PRIVATE -static-libgcc -static
                      -Wl,--enable-stdcall-fixup -Wl,--fatal-warnings)
  # Built into KELVANE_BIN_DIR and installed into KELVANE_BIN_DESTINATION,
  # which the tree of each bitness sets.
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KELVANE_BIN_DIR})
  kelvane_version_resource(${target} "Kelvane proxy/stub of the component's interfaces${KELVANE_DESCRIPTION_SUFFIX}")
  kelvane_shipped_binary(${target} runtime ${KELVANE_DEBUG_DESTINATION})
  install(TARGETS ${target} LIBRARY DESTINATION ${KELVANE_BIN_DESTINATION} COMPONENT runtime)
endfunction()
