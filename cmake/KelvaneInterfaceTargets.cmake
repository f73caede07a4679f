# kelvane_add_interface_targets(EXPORT_SET LIB_DESTINATION): the targets made
# of the header and GUID definitions that widl wrote into
# KELVANE_GENERATED_DIR, defined once for both builds: the 32-bit one
# (KelvaneInterfaces.cmake) and the 64-bit one (x64/), each of which installs
# them into LIB_DESTINATION in its export set EXPORT_SET.
# - kelvane_interfaces (Kelvane::guids): the identifiers, as one small
#   library that every program links;
# - kelvane_headers (Kelvane::headers): what a client project links, the
#   identifiers and the system libraries the header's users need.
function(kelvane_add_interface_targets export_set lib_destination)
  add_library(kelvane_interfaces STATIC ${KELVANE_GENERATED_DIR}/kelvane_i.c)
  target_include_directories(kelvane_interfaces PUBLIC
      $<BUILD_INTERFACE:${KELVANE_GENERATED_DIR}> $<INSTALL_INTERFACE:include>)
  set_target_properties(kelvane_interfaces PROPERTIES OUTPUT_NAME kelvane_guids EXPORT_NAME guids)

  add_library(kelvane_headers INTERFACE)
  target_link_libraries(kelvane_headers INTERFACE kelvane_interfaces ole32 oleaut32 uuid)
  set_target_properties(kelvane_headers PROPERTIES EXPORT_NAME headers)

  install(TARGETS kelvane_interfaces kelvane_headers EXPORT ${export_set}
          ARCHIVE DESTINATION ${lib_destination})
endfunction()
