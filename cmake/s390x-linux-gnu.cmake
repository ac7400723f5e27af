# Cross-compiles for IBM Z (s390x, big-endian) Linux with Debian's cross compiler
# (g++-s390x-linux-gnu); where qemu-user is installed (Debian: qemu-user), the
# tests run under it:
#
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake

set(pelsor_cross_triple s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(pelsor_cross_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
