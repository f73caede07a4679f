# kelvane_include_root(TARGET FOLDER): TARGET includes its own headers as
# "FOLDER/X.h" through an include root of its own: a folder of the build
# tree holding one symbolic link, named FOLDER, to the source folder. A
# library publishes the root to whatever links it, so that a target sees the
# folders of exactly the layers it links, and an include in the wrong
# direction does not compile. Names in the objects and the debug
# information read as the source folder's, as without the link.
get_filename_component(KELVANE_LAYER_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(NOT DEFINED KELVANE_RECORDED_SOURCE_DIR)
  set(KELVANE_RECORDED_SOURCE_DIR ${KELVANE_LAYER_SOURCE_DIR})
endif()

function(kelvane_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
  set(link_target "")
  if(IS_SYMLINK ${root}/${folder})
    file(READ_SYMLINK ${root}/${folder} link_target)
  endif()
  # Made again when it names another folder, so that no build ever compiles
  # the headers of a source tree it was not configured for.
  if(NOT link_target STREQUAL "${KELVANE_LAYER_SOURCE_DIR}/${folder}")
    file(REMOVE ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${KELVANE_LAYER_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type MATCHES "EXECUTABLE|MODULE_LIBRARY")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
  target_compile_options(${target} ${scope}
      $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${root}=${KELVANE_RECORDED_SOURCE_DIR}>)
endfunction()
