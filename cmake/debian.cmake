# What Debian asks of each of the .deb's packages beyond its files (included
# from cmake/install.cmake on Linux): /usr/share/doc/PACKAGE/ with the
# copyright file and the changelog, and the tool's manual page, each
# compressed as Debian compresses them (gzip -9n: no name, no time, so that
# the same sources give the same bytes).
set(BREVANOTE_LIBRARY_PACKAGE libbrevanote${PROJECT_VERSION_MAJOR})
set(BREVANOTE_DEBIAN_REVISION 1)
set(BREVANOTE_PACKAGE_CONTACT "The Brevanote authors <brevanote@example.org>"
    CACHE STRING "The .deb's maintainer, name and mail address")
# The changelog's date: SOURCE_DATE_EPOCH when set, as Debian builds do.
string(TIMESTAMP BREVANOTE_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE BREVANOTE_LICENSE_TEXT)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" BREVANOTE_COPYRIGHT_LINE "${BREVANOTE_LICENSE_TEXT}")
set(BREVANOTE_COPYRIGHT "${CMAKE_MATCH_1}")
# The licence's paragraphs below the copyright line, each line indented by
# one space and an empty line as " .", as the copyright format writes them.
string(REGEX REPLACE "^.*Copyright[^\n]*\n\n" "" BREVANOTE_LICENSE_TEXT "${BREVANOTE_LICENSE_TEXT}")
string(REGEX REPLACE "\n+$" "" BREVANOTE_LICENSE_TEXT "${BREVANOTE_LICENSE_TEXT}")
string(REPLACE "\n\n" "\n.\n" BREVANOTE_LICENSE_TEXT "${BREVANOTE_LICENSE_TEXT}")
string(REPLACE "\n" "\n " BREVANOTE_LICENSE_TEXT " ${BREVANOTE_LICENSE_TEXT}")
set(BREVANOTE_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${BREVANOTE_DEBIAN_DIR}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${BREVANOTE_DEBIAN_DIR}/changelog @ONLY)

find_program(BREVANOTE_GZIP gzip REQUIRED)
set(BREVANOTE_DEBIAN_COMPRESSED ${BREVANOTE_DEBIAN_DIR}/changelog.Debian.gz
                                ${BREVANOTE_DEBIAN_DIR}/brevanote-toast.1.gz)
add_custom_command(OUTPUT ${BREVANOTE_DEBIAN_DIR}/changelog.Debian.gz
                   COMMAND ${BREVANOTE_GZIP} -9nc ${BREVANOTE_DEBIAN_DIR}/changelog > changelog.Debian.gz
                   DEPENDS ${BREVANOTE_DEBIAN_DIR}/changelog WORKING_DIRECTORY ${BREVANOTE_DEBIAN_DIR} VERBATIM)
add_custom_command(OUTPUT ${BREVANOTE_DEBIAN_DIR}/brevanote-toast.1.gz
                   COMMAND ${BREVANOTE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/tools/brevanote-toast.1 > brevanote-toast.1.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/tools/brevanote-toast.1 WORKING_DIRECTORY ${BREVANOTE_DEBIAN_DIR}
                   VERBATIM)
add_custom_target(brevanote-debian-files ALL DEPENDS ${BREVANOTE_DEBIAN_COMPRESSED})

foreach(component_package IN ITEMS "library;${BREVANOTE_LIBRARY_PACKAGE}" "development;libbrevanote-dev"
                                   "tool;brevanote-toast")
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${BREVANOTE_DEBIAN_DIR}/copyright ${BREVANOTE_DEBIAN_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/hosts.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libbrevanote-dev
        COMPONENT development)
install(FILES ${BREVANOTE_DEBIAN_DIR}/brevanote-toast.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
