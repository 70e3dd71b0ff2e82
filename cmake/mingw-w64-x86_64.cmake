# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(STARVELING_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${STARVELING_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STARVELING_MINGW_PREFIX}-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${STARVELING_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A lone .exe that runs where no mingw runtime is installed: the C++ runtime,
# libgcc and winpthread go into the binary.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Lets ctest and custom commands run what this build makes.
find_program(STARVELING_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(STARVELING_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STARVELING_WINE})
endif()
