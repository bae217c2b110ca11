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

# Test programs run under Wine on the build machine when it is there (test discovery and ctest),
# with the address space laid out the same way at every start (setarch -R, inherited by every
# process a test starts). Wine's loader must map one page at the fixed address 0x7ffe0000; with
# the layout randomized, a new process's heap starts anywhere in a gigabyte above the loader and
# now and then covers that page, and the process ends at once without a word (ctest: "Failed
# 0.00 sec" and no output; CreateProcess: error 1359). Without randomization the heap starts
# just above the loader, far below that page.
find_program(KELVANIR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KELVANIR_SETARCH NAMES setarch NO_CMAKE_FIND_ROOT_PATH)
if(KELVANIR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVANIR_WINE})
  if(KELVANIR_SETARCH)
    execute_process(COMMAND ${KELVANIR_SETARCH} -R true RESULT_VARIABLE kelvanir_setarch_status
                    OUTPUT_QUIET ERROR_QUIET)
    if(kelvanir_setarch_status EQUAL 0)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVANIR_SETARCH} -R ${KELVANIR_WINE})
    endif()
  endif()
endif()
