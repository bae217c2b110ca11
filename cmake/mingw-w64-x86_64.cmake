# Cross build for 64-bit Windows with the mingw-w64 compilers of the POSIX thread model. The
# runtime is linked statically, so the .exe runs on a bare Windows without any DLL beside it.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVANIR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVANIR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVANIR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVANIR_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come only from the target's tree, never from the build
# machine's (its GoogleTest is a Linux library); a cross-built GoogleTest is named with
# -DGTest_DIR=<prefix>/lib/cmake/GTest. Programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KELVANIR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine on the build machine when it is there (test discovery and ctest).
find_program(KELVANIR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KELVANIR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVANIR_WINE})
endif()
