# Windows build settings: the platform files use the narrow (byte) forms of the system calls,
# so paths pass to the system exactly as the program builds them.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

if(MINGW)
  # The .exe carries its runtime, also when built with MinGW on Windows itself.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(CMAKE_CROSSCOMPILING)
  # The test binary is listed when ctest runs (under the emulator), so building needs no Wine.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
