# kelvaneauto.dll for one architecture, named once for both builds: the
# 32-bit one (automation/CMakeLists.txt) and the 64-bit one (x64/). The
# caller has set KELVANE_SOURCE_DIR, KELVANE_BASH, KELVANE_WIDL, KELVANE_WINE_IDL_DIR, KELVANE_AUTO_STDOLE_DIR (the Wine
# folder of this architecture that holds stdole2.tlb) and
# KELVANE_SOURCE_DATE_EPOCH, and has targets kelvane_interfaces (Kelvane's
# identifiers) and kelvane_com (the COM class layer).
#
# kelvane_add_automation(TLB_DIR): the type library in TLB_DIR, the DLL as
# target kelvaneauto, built into KELVANE_BIN_DIR and installed into
# KELVANE_BIN_DESTINATION (which the tree sets), and its code as
# kelvaneauto_core.
set(KELVANE_AUTO_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KELVANE_AUTO_CORE_SOURCES
  ArgumentText.cpp Dispatch.cpp DomainAnswers.cpp DomainErrors.cpp EventPoint.cpp HandlerCall.cpp KelvaneAccess.cpp
  KelvaneDomain.cpp Modes.cpp NameEnum.cpp Raise.cpp ResultBook.cpp TypeInfo.cpp
  TypeNamesObject.cpp VariantKind.cpp)
list(TRANSFORM KELVANE_AUTO_CORE_SOURCES PREPEND ${KELVANE_AUTO_DIR}/)

function(kelvane_add_automation tlb_dir)
  set(tlb ${tlb_dir}/kelvaneauto.tlb)
  file(MAKE_DIRECTORY ${tlb_dir})
  # widl runs in the source folder on the relative path, as for kelvane.idl;
  # the header and identifiers are the same for both architectures.
  add_custom_command(
    OUTPUT ${tlb}
    # Byproducts, not outputs: the libraries that compile them wait for the
    # target below instead of each running widl on its own, side by side.
    BYPRODUCTS ${tlb_dir}/kelvaneauto.h ${tlb_dir}/kelvaneauto_i.c
    COMMAND ${KELVANE_WIDL} -I${KELVANE_WINE_IDL_DIR} -L${KELVANE_AUTO_STDOLE_DIR}
            -h -H ${tlb_dir}/kelvaneauto.h -u -U ${tlb_dir}/kelvaneauto_i.c
            -t -T ${tlb}.partial automation/kelvaneauto.idl
    COMMAND ${KELVANE_BASH} ${KELVANE_SOURCE_DIR}/cmake/stamp-typelib.sh ${tlb}.partial ${KELVANE_SOURCE_DATE_EPOCH}
    COMMAND ${CMAKE_COMMAND} -E rename ${tlb}.partial ${tlb}
    WORKING_DIRECTORY ${KELVANE_SOURCE_DIR}
    DEPENDS ${KELVANE_AUTO_DIR}/kelvaneauto.idl ${KELVANE_SOURCE_DIR}/cmake/stamp-typelib.sh
    COMMENT "widl kelvaneauto.idl"
    VERBATIM)
  add_custom_target(kelvaneauto_idl DEPENDS ${tlb})

  add_library(kelvaneauto_core STATIC ${KELVANE_AUTO_CORE_SOURCES} ${tlb_dir}/kelvaneauto_i.c)
  add_dependencies(kelvaneauto_core kelvaneauto_idl)
  kelvane_include_root(kelvaneauto_core automation)
  target_include_directories(kelvaneauto_core PUBLIC ${tlb_dir})
  target_link_libraries(kelvaneauto_core PUBLIC kelvane_interfaces kelvane_com ole32 oleaut32 uuid
                                                user32 advapi32)
  kelvane_product_options(kelvaneauto_core)

  add_library(kelvaneauto_resources OBJECT ${KELVANE_AUTO_DIR}/dll/kelvaneauto.rc)
  add_dependencies(kelvaneauto_resources kelvaneauto_idl)
  kelvane_include_root(kelvaneauto_resources automation)
  target_include_directories(kelvaneauto_resources PRIVATE ${tlb_dir})
  target_compile_definitions(kelvaneauto_resources PRIVATE
    KELVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KELVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KELVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  set_source_files_properties(${KELVANE_AUTO_DIR}/dll/kelvaneauto.rc PROPERTIES OBJECT_DEPENDS
    "${tlb};${KELVANE_AUTO_DIR}/dll/KelvaneDomain.rgs;${KELVANE_AUTO_DIR}/dll/ProgId.rgs")

  # A module library: nothing links against it, COM loads it by path.
  add_library(kelvaneauto MODULE ${KELVANE_AUTO_DIR}/dll/Module.cpp ${KELVANE_AUTO_DIR}/dll/Registration.cpp
              ${KELVANE_AUTO_DIR}/dll/kelvaneauto.def $<TARGET_OBJECTS:kelvaneauto_resources>)
  set_target_properties(kelvaneauto PROPERTIES PREFIX "" OUTPUT_NAME kelvaneauto LINKER_LANGUAGE CXX)
  target_link_libraries(kelvaneauto PRIVATE kelvaneauto_core)
  kelvane_product_options(kelvaneauto)
  kelvane_static_runtime(kelvaneauto)
  set_target_properties(kelvaneauto PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KELVANE_BIN_DIR})
  kelvane_shipped_binary(kelvaneauto runtime ${KELVANE_DEBUG_DESTINATION})
  install(TARGETS kelvaneauto LIBRARY DESTINATION ${KELVANE_BIN_DESTINATION} COMPONENT runtime)
endfunction()
