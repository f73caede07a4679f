# kelvane_version_resource(TARGET DESCRIPTION): gives TARGET, a DLL or EXE
# with no resource script of its own, the version resource of every shipped
# binary (cmake/KelvaneVersion.rc) with the project's version, its file name
# and DESCRIPTION. A binary with a resource script of its own includes
# KelvaneVersion.rc there, defining the same names.
set(KELVANE_VERSION_RC ${CMAKE_CURRENT_LIST_DIR}/KelvaneVersion.rc)

function(kelvane_version_resource target description)
  get_target_property(type ${target} TYPE)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(file_type VFT_APP)
    set(suffix .exe)
  else()
    set(file_type VFT_DLL)
    set(suffix .dll)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "// Made by kelvane_version_resource() for ${name}${suffix}.
#define KELVANE_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define KELVANE_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define KELVANE_VERSION_PATCH ${PROJECT_VERSION_PATCH}
#define KELVANE_FILE_TYPE ${file_type}
#define KELVANE_FILE_DESCRIPTION \"${description}\"
#define KELVANE_INTERNAL_NAME \"${name}\"
#define KELVANE_ORIGINAL_FILENAME \"${name}${suffix}\"
#include \"${KELVANE_VERSION_RC}\"
")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KELVANE_VERSION_RC})
endfunction()
