# The SDK that `cmake --install` produces: the header, the GUID definitions
# (as source and as a small library), the IDL, and a CMake package so that a
# client project says find_package(Kelvane) and links Kelvane::headers; at
# its root its own README, the LICENSE and the CHANGELOG, and in cmake/ the
# cross toolchains of both bitnesses (and the part they share), so
# that a project outside the clone needs nothing else of ours. The servers
# and their symbols (debug/) are installed where they are built, the
# identifiers' library and the header target by KelvaneInterfaces.cmake.
include(CMakePackageConfigHelpers)

install(FILES ${KELVANE_GENERATED_DIR}/kelvane.h ${KELVANE_GENERATED_DIR}/kelvane_i.c
              ${CMAKE_SOURCE_DIR}/interfaces/kelvane.idl
        DESTINATION include)
install(EXPORT KelvaneTargets NAMESPACE Kelvane:: DESTINATION lib/cmake/Kelvane)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KelvaneConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KelvaneConfig.cmake INSTALL_DESTINATION lib/cmake/Kelvane)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelvaneConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion
    ARCH_INDEPENDENT)  # the package holds both sides; the config picks one
install(FILES ${CMAKE_BINARY_DIR}/KelvaneConfig.cmake ${CMAKE_BINARY_DIR}/KelvaneConfigVersion.cmake
        DESTINATION lib/cmake/Kelvane)

install(FILES ${CMAKE_SOURCE_DIR}/sdk/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/i686-w64-mingw32.cmake ${CMAKE_SOURCE_DIR}/cmake/x86_64-w64-mingw32.cmake
              ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-posix.cmake
        DESTINATION cmake)
# Use without registration: the Kelvane assembly's manifest and kelvane.exe's
# application manifest, to copy beside bin/'s files (not shipped there: an
# application manifest that names the in-process class hides the hosting out
# of process from that program), and the examples, the registration-free
# client among them.
install(FILES ${CMAKE_SOURCE_DIR}/sdk/manifests/Kelvane.Kelvane.manifest
              ${CMAKE_SOURCE_DIR}/sdk/manifests/kelvane.exe.manifest
        DESTINATION regfree)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION examples)
