# A cross toolchain as some distributions write them: packages are looked
# for below CMAKE_FIND_ROOT_PATH only.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/mingw-x64.cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
