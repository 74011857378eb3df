# clang for the MSVC ABI without the MSVC runtime, which does not exist on
# this machine: freestanding code, lld-link, no default libraries, the
# hosts' own entry point. BREVANOTE_MSVC_TRIPLE: x86_64 or i686.
set(CMAKE_SYSTEM_NAME Windows)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BREVANOTE_MSVC_TRIPLE)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${BREVANOTE_MSVC_TRIPLE}-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET ${BREVANOTE_MSVC_TRIPLE}-pc-windows-msvc)
# Nothing links without a runtime: the compiler checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_FLAGS_INIT "-ffreestanding -fno-stack-protector -fno-builtin")
set(CMAKE_CXX_FLAGS_INIT "-ffreestanding -fno-stack-protector -fno-builtin")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Wl,/nodefaultlib -Wl,/entry:HostMain -Wl,/subsystem:console")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# kernel32.lib and the rest of the Windows SDK do not exist here either.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "No default libraries")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "No default libraries")
