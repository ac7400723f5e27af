# The game as one web page, pelsor.html: the program built for WebAssembly
# (its reads wait for the page through Asyncify), with the terminal
# (xterm.js, from npm, as package-lock.json pins it), the page's own script
# and style all written into the one file. It opens from file:// and asks
# nothing of the network. pelsor-<version>.html is the same page, named for
# a release; site/ is the page as an installable web app.

target_link_options(pelsor PRIVATE
  -sASYNCIFY=1
  -sMODULARIZE=1
  -sEXPORT_NAME=createPelsor
  -sENVIRONMENT=web,node
  -sFILESYSTEM=0
  # Under Node.js (the benchmark, the tests) the game leaves the process's
  # own handlers alone: a process may run many games.
  -sNODEJS_CATCH_EXIT=0
  -sNODEJS_CATCH_REJECTION=0
  # The page writes the WebAssembly into itself in hexadecimal and hands it over.
  -sSINGLE_FILE=0)

find_program(PELSOR_NPM NAMES npm REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/web)
set(pelsor_web_modules ${CMAKE_CURRENT_BINARY_DIR}/web/node_modules)
add_custom_command(
  OUTPUT ${pelsor_web_modules}/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/package.json
          ${PROJECT_SOURCE_DIR}/web/package-lock.json ${CMAKE_CURRENT_BINARY_DIR}/web
  COMMAND ${PELSOR_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/web
  DEPENDS web/package.json web/package-lock.json
  COMMENT "Installing the page's npm packages, as package-lock.json pins them")

set(pelsor_page_file pelsor-${PROJECT_VERSION}.html)
# The page's script is page.js and every module it imports, bundled: any of
# web/*.js may be one of them.
file(GLOB pelsor_web_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.js)
add_custom_command(
  OUTPUT pelsor.html ${pelsor_page_file}
  COMMAND ${PELSOR_NODE} ${PROJECT_SOURCE_DIR}/web/build_page.cjs
          ${PROJECT_SOURCE_DIR}/web/pelsor.html pelsor.html ${pelsor_web_modules}/esbuild
          xterm.css=${pelsor_web_modules}/@xterm/xterm/css/xterm.css
          page.css=${PROJECT_SOURCE_DIR}/web/page.css
          xterm.js=${pelsor_web_modules}/@xterm/xterm/lib/xterm.mjs
          page.bundle.js=${PROJECT_SOURCE_DIR}/web/page.js
          pelsor.js=$<TARGET_FILE:pelsor>
          pelsor.wasm=$<TARGET_FILE_DIR:pelsor>/pelsor.wasm
  COMMAND ${CMAKE_COMMAND} -E copy pelsor.html ${pelsor_page_file}
  DEPENDS pelsor ${pelsor_web_modules}/.package-lock.json web/pelsor.html web/page.css ${pelsor_web_scripts}
  COMMENT "Writing the page pelsor.html")
add_custom_target(pelsor_page ALL DEPENDS pelsor.html)

# site/: the same page as an installable web app, for a static host over
# HTTPS, with its manifest, service worker and icons (web/build_site.cjs).
set(pelsor_site_files index.html manifest.webmanifest install.js service_worker.js icon-192.png
                      icon-512.png icon-maskable-512.png)
list(TRANSFORM pelsor_site_files PREPEND ${CMAKE_CURRENT_BINARY_DIR}/site/)
add_custom_command(
  OUTPUT ${pelsor_site_files}
  COMMAND ${PELSOR_NODE} ${PROJECT_SOURCE_DIR}/web/build_site.cjs pelsor.html site ${PROJECT_VERSION}
  DEPENDS pelsor.html web/build_site.cjs web/icon.cjs web/install.js web/service_worker.js
          web/manifest.webmanifest
  COMMENT "Writing the installable site, site/")
add_custom_target(pelsor_site ALL DEPENDS ${pelsor_site_files})
# The page is written by its own target only: a second target driving the
# same command would write it twice at once in a parallel build.
add_dependencies(pelsor_site pelsor_page)
