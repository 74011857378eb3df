# The packages of an installed tree, made by CPack (scripts/package):
# brevanote-VERSION-windows-x64.zip / -windows-x86.zip from the Windows
# builds; from the native one the .deb packages libbrevanoteMAJOR,
# libbrevanote-dev and brevanote-toast.
set(CPACK_PACKAGE_NAME brevanote)
set(CPACK_PACKAGE_VENDOR "The Brevanote authors")
if(BREVANOTE_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "${BREVANOTE_PACKAGE_CONTACT}")
else()
  set(CPACK_PACKAGE_CONTACT "The Brevanote authors")
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
else()
  # One package per component, named as Debian names a library's packages;
  # the library's follows its SONAME.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  # Each component's description begins with its own synopsis line; CPack
  # puts the summary before it unless the summary is CPack's own default.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
  set(CPACK_COMPONENTS_ALL library development tool)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${BREVANOTE_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SOURCE brevanote)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(full_version "${PROJECT_VERSION}-${BREVANOTE_DEBIAN_REVISION}")

  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${BREVANOTE_LIBRARY_PACKAGE})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "toast notifications for desktop programs - library
Brevanote gives desktop programs toast notifications. On Linux it shows
them on the desktop's notification server over the session bus.
.
This package holds the shared library.")
  # Dependencies from the libraries it links; a shlibs file for the
  # programs that link it, and the trigger that runs ldconfig, in place of
  # the maintainer scripts that CPack writes (taken out again after it).
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/drop_ldconfig_scripts.cmake)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libbrevanote-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${BREVANOTE_LIBRARY_PACKAGE} (= ${full_version})")
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "toast notifications for desktop programs - development files
Brevanote gives desktop programs toast notifications. On Linux it shows
them on the desktop's notification server over the session bus.
.
This package holds the header, the library's link, its pkg-config file
and its CMake package, and the notes for hosts.")

  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME brevanote-toast)
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  # The tool loads the library at run time: no link for shlibdeps to see.
  set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${BREVANOTE_LIBRARY_PACKAGE} (= ${full_version})")
  set(CPACK_COMPONENT_TOOL_DESCRIPTION "toast notifications for desktop programs - command-line tool
Brevanote gives desktop programs toast notifications. On Linux it shows
them on the desktop's notification server over the session bus.
.
This package holds brevanote-toast, which shows, replaces and removes
toasts from the command line and can wait for their fate.")
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
