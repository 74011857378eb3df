# What `cmake --install` lays out for hosts (included from the top level).
#   Windows: bin/Brevanote.dll (stripped) and Brevanote.dll.debug beside it,
#            bin/brevanote-toast.exe, lib/libBrevanote.dll.a (MinGW),
#            lib/Brevanote.lib (MSVC), lib/Brevanote.def, include/,
#            lib/cmake/Brevanote/, LICENSE and hosts.md
#   native:  lib/libBrevanote.so.MAJOR and its libBrevanote.so link,
#            include/, lib/pkgconfig/brevanote.pc, lib/cmake/Brevanote/,
#            bin/brevanote-toast with its manual page, and per Debian
#            package a share/doc/PACKAGE/ (cmake/debian.cmake)
# in three components, the .deb's packages: library (libbrevanote0),
# development (libbrevanote-dev) and tool (brevanote-toast).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BREVANOTE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Brevanote)
if(NOT BREVANOTE_WINDOWS)
  # The installed tool finds the library in ../lib when it is not beside it.
  set_target_properties(brevanote-toast PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

install(TARGETS Brevanote EXPORT BrevanoteTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(TARGETS brevanote-toast RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/include/brevanote.h ${PROJECT_SOURCE_DIR}/include/brevanote.hpp
              ${PROJECT_BINARY_DIR}/include/brevanote_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

if(BREVANOTE_WINDOWS)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/hosts.md DESTINATION . COMPONENT development)
  install(FILES ${BREVANOTE_DLL_DEBUG} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT development)
  install(FILES ${BREVANOTE_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(FILES ${BREVANOTE_IMPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME Brevanote.def
          COMPONENT development)
else()
  include(${PROJECT_SOURCE_DIR}/cmake/debian.cmake)
  # Relative to its own folder, so that the tree and the package may move.
  file(RELATIVE_PATH BREVANOTE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" BREVANOTE_PC_TO_PREFIX "${BREVANOTE_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/brevanote.pc.in ${PROJECT_BINARY_DIR}/brevanote.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/brevanote.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT development)
endif()

install(EXPORT BrevanoteTargets NAMESPACE Brevanote:: DESTINATION ${BREVANOTE_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/BrevanoteConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/BrevanoteConfig.cmake INSTALL_DESTINATION ${BREVANOTE_CMAKE_DIR})
# Until 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BrevanoteConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/BrevanoteConfig.cmake ${PROJECT_BINARY_DIR}/BrevanoteConfigVersion.cmake
        DESTINATION ${BREVANOTE_CMAKE_DIR} COMPONENT development)
