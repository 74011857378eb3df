# The packages of an installed tree, made by CPack (scripts/package):
# brevanote-VERSION-windows-x64.zip / -windows-x86.zip from the Windows
# builds, a .deb from the native one.
set(CPACK_PACKAGE_NAME brevanote)
set(CPACK_PACKAGE_VENDOR "The Brevanote authors")
set(CPACK_PACKAGE_CONTACT "The Brevanote authors <brevanote@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(BREVANOTE_WINDOWS)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(arch x86)
  else()
    set(arch x64)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME brevanote-${PROJECT_VERSION}-windows-${arch})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Toast notifications for desktop programs, on the desktop's notification server.\n\
The library, its header, pkg-config and CMake files, and the brevanote-toast tool. MIT License.")
  # Dependencies from the libraries the binaries link; shlibs and the
  # ldconfig trigger for libBrevanote.so.MAJOR.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
