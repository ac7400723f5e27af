# Cross-compiles for 64-bit Windows with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Where Wine is installed, the tests run under it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(pelsor_mingw_triple x86_64-w64-mingw32)

# The POSIX-threads variant has the whole C++ threads library; either runs
# the game.
find_program(CMAKE_C_COMPILER NAMES ${pelsor_mingw_triple}-gcc-posix ${pelsor_mingw_triple}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${pelsor_mingw_triple}-g++-posix ${pelsor_mingw_triple}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${pelsor_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${pelsor_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps the 64-bit Wine launcher off the PATH.
find_program(PELSOR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PELSOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELSOR_WINE})
endif()
