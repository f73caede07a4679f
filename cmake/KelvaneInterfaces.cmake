# widl turns interfaces/kelvane.idl into the public header, the GUID
# definitions and the type library. It runs in the source folder on the
# relative path, which is all the header's first line then records, and the
# type library gets the source's time instead of the build's; it takes its
# place only once stamped, so that a build stopped half-way leaves none.
set(KELVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(KELVANE_IDL ${CMAKE_SOURCE_DIR}/interfaces/kelvane.idl)
set(KELVANE_TLB ${KELVANE_GENERATED_DIR}/kelvane.tlb)
# The type library imports stdole2.tlb, which 32-bit Wine ships.
find_path(KELVANE_STDOLE_DIR stdole2.tlb HINTS /usr/lib/i386-linux-gnu/wine/i386-windows
          NO_CMAKE_FIND_ROOT_PATH)
kelvane_require(KELVANE_STDOLE_DIR "Wine's stdole2.tlb")

file(MAKE_DIRECTORY ${KELVANE_GENERATED_DIR})
add_custom_command(
  OUTPUT ${KELVANE_GENERATED_DIR}/kelvane.h ${KELVANE_GENERATED_DIR}/kelvane_i.c ${KELVANE_TLB}
  COMMAND ${KELVANE_WIDL} -I${KELVANE_WINE_IDL_DIR} -L${KELVANE_STDOLE_DIR}
          -h -H ${KELVANE_GENERATED_DIR}/kelvane.h
          -u -U ${KELVANE_GENERATED_DIR}/kelvane_i.c
          -t -T ${KELVANE_TLB}.partial
          interfaces/kelvane.idl
  COMMAND ${KELVANE_BASH} ${CMAKE_SOURCE_DIR}/cmake/stamp-typelib.sh ${KELVANE_TLB}.partial ${KELVANE_SOURCE_DATE_EPOCH}
  COMMAND ${CMAKE_COMMAND} -E rename ${KELVANE_TLB}.partial ${KELVANE_TLB}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${KELVANE_IDL} ${CMAKE_SOURCE_DIR}/cmake/stamp-typelib.sh
  COMMENT "widl kelvane.idl"
  VERBATIM)
add_custom_target(kelvane_idl DEPENDS ${KELVANE_GENERATED_DIR}/kelvane.h ${KELVANE_TLB})

# The identifiers' library and the header target, as the SDK ships them.
include(${CMAKE_CURRENT_LIST_DIR}/KelvaneInterfaceTargets.cmake)
kelvane_add_interface_targets(KelvaneTargets lib)
add_dependencies(kelvane_interfaces kelvane_idl)
