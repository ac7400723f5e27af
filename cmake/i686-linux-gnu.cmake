# Cross-compiles for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu); where qemu-user is installed (Debian: qemu-user), the
# tests run under it:
#
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake

set(pelsor_cross_triple i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(pelsor_cross_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
