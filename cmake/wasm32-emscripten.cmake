# Cross-compiles for web browsers (WebAssembly) with Debian's emscripten
# package; the program becomes one self-contained page, pelsor.html, and the
# tests run under Node.js:
#
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-web -j 2
#   ctest --test-dir build-web

set(pelsor_emscripten_root /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${pelsor_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs its JavaScript optimizer under Node.js, which finds Debian's
# packaged modules (acorn) only on NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The WebAssembly is written into the JavaScript: Node.js 20 cannot fetch a
# file path, and the page opens from file:// with nothing beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sSINGLE_FILE=1")

# Node.js runs the tests as it is; emcc's own choice of emulator passes
# flags that Node.js 20 no longer takes.
find_program(PELSOR_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELSOR_NODE} CACHE FILEPATH "Runs the target's programs" FORCE)
