# What a Windows host links and ships besides Brevanote.dll, made after each
# link of the DLL (included from src/CMakeLists.txt):
# - the DLL stripped, its debug information in Brevanote.dll.debug beside
#   it, found by debuggers through .gnu_debuglink;
# - the MinGW import library from the .def with dlltool, replacing the one
#   the linker writes: on x86 that one names _InitializeToasts, where a host
#   compiled from the header refers to _InitializeToasts@8;
# - the MSVC import library Brevanote.lib from the same .def with llvm-dlltool.
# On x86 both import libraries come from the decorated .def, with -k: the
# host's decorated references resolve to the undecorated exports.
find_program(BREVANOTE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14 REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(def ${PROJECT_SOURCE_DIR}/src/api/Brevanote-x86.def)
  set(kill_at -k)
  set(llvm_machine i386)
else()
  set(def ${PROJECT_SOURCE_DIR}/src/api/Brevanote.def)
  set(kill_at)
  set(llvm_machine i386:x86-64)
endif()
# For the install rules (cmake/install.cmake), which run at the top level.
set(BREVANOTE_IMPORT_DEF ${def} CACHE INTERNAL "The .def of the import libraries")
set(BREVANOTE_DLL_DEBUG ${PROJECT_BINARY_DIR}/Brevanote.dll.debug CACHE INTERNAL "The DLL's debug information")
set(BREVANOTE_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/Brevanote.lib CACHE INTERNAL "The MSVC import library")

add_custom_command(
  TARGET Brevanote POST_BUILD
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:Brevanote> Brevanote.dll.debug
  COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=Brevanote.dll.debug $<TARGET_FILE_NAME:Brevanote>
  # From the library's folder: dlltool names internal symbols after the path.
  COMMAND ${CMAKE_COMMAND} -E chdir $<TARGET_LINKER_FILE_DIR:Brevanote> ${CMAKE_DLLTOOL} ${kill_at}
          -d ${BREVANOTE_IMPORT_DEF} -D Brevanote.dll -l $<TARGET_LINKER_FILE_NAME:Brevanote>
  COMMAND ${BREVANOTE_LLVM_DLLTOOL} -m ${llvm_machine} ${kill_at} -d ${BREVANOTE_IMPORT_DEF} -D Brevanote.dll
          -l ${BREVANOTE_MSVC_IMPORT_LIBRARY}
  BYPRODUCTS ${BREVANOTE_DLL_DEBUG} ${BREVANOTE_MSVC_IMPORT_LIBRARY}
  COMMENT "Brevanote.dll: debug information apart, MinGW and MSVC import libraries"
  VERBATIM)
set_property(TARGET Brevanote APPEND PROPERTY LINK_DEPENDS ${BREVANOTE_IMPORT_DEF})
