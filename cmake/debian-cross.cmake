# The part of the Linux cross toolchain files that is the same for every
# CPU: Debian's cross compilers for pelsor_cross_triple, the target's C
# library under /usr/<triple>, and qemu-user (pelsor_cross_qemu) to run what
# is built, with that library as its root for the dynamic loader.

set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER NAMES ${pelsor_cross_triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${pelsor_cross_triple}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${pelsor_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross C library has no iconv converters (gconv modules); the target's
# own C library package has them, and PELSOR_CROSS_GCONV_PATH may name its
# gconv folder (for arm64, from `apt-get download libc6:arm64`:
# usr/lib/aarch64-linux-gnu/gconv). Without them, the checks that convert
# skip, and a Shift_JIS locale cannot be loaded.
set(PELSOR_CROSS_GCONV_PATH "" CACHE PATH "The target's gconv modules, for programs under qemu")
find_program(PELSOR_QEMU NAMES ${pelsor_cross_qemu} NO_CMAKE_FIND_ROOT_PATH)
if(PELSOR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELSOR_QEMU} -L /usr/${pelsor_cross_triple})
  if(PELSOR_CROSS_GCONV_PATH)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E GCONV_PATH=${PELSOR_CROSS_GCONV_PATH})
  endif()
endif()
