# Install rules and packages.
#
#   cmake --install build         the program and its manual pages (English and
#                                 Japanese) under the prefix
#   cd build && cpack -G DEB      pelsor_<version>_<arch>.deb, laid out as Debian's games are
#   cd build && cpack -G RPM      pelsor-<version>-<release>.<arch>.rpm, laid out as Fedora's are
#   cd build-win64 && cpack -G ZIP   pelsor-<version>-win64.zip (from the MinGW-w64 build)
#   cmake --build build-web         pelsor-<version>.html (from the emscripten build)

# The web build's release file is the page itself, pelsor-<version>.html,
# which the pelsor_page target writes (web/page.cmake).
if(EMSCRIPTEN)
  return()
endif()

set(CPACK_PACKAGE_NAME pelsor)
set(CPACK_PACKAGE_VENDOR "The pelsor authors")
set(CPACK_PACKAGE_CONTACT "The pelsor authors <authors@pelsor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "number-taking game for two players at one keyboard")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Numbers from 1 to 10 are dealt onto a 4 x 4 board from a seed that the\n"
    "players type, and a marker stands in place of one of them. The players\n"
    "take numbers in turn, the first along the marker's row and the second\n"
    "along its column; each take moves the marker and adds the number to the\n"
    "taker's score. The game is over when the player to move has nothing left\n"
    "to take.\n"
    "\n"
    "The screen texts are Japanese: in the character set of the locale on\n"
    "terminals (UTF-8, Shift_JIS, EUC-JP and others), and the exact Shift_JIS\n"
    "bytes through pipes and files, so that other programs can drive the game.\n"
    "The manual page is in English and in Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(PELSOR_SERVER_PACKAGED OFF)
configure_file(packaging/cpack_project_config.cmake.in cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_BINARY_DIR}/cpack_project_config.cmake")

if(WIN32)
  # A zip to unpack anywhere: the program, the licence and the manual, in
  # English and in Japanese, as plain text (UTF-8).
  install(TARGETS pelsor RUNTIME DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  find_program(PELSOR_GROFF groff)
  if(PELSOR_GROFF)
    foreach(page pelsor pelsor.ja)
      add_custom_command(
        OUTPUT ${page}.txt
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
                ${PELSOR_GROFF} -k -man -rHY=0 -Tutf8 -P-cbou ${PROJECT_SOURCE_DIR}/${page}.6 > ${page}.txt
        DEPENDS ${page}.6
        COMMENT "Writing the manual page ${page}.6 as plain text")
      install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.txt DESTINATION .)
    endforeach()
    add_custom_target(pelsor_manual_text ALL DEPENDS pelsor.txt pelsor.ja.txt)
  else()
    message(STATUS "groff not found: the zip has no plain-text manual")
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "pelsor-${PROJECT_VERSION}-win64")
  include(CPack)
  return()
endif()

# Where `cmake --install` puts things: the usual layout under the prefix.
install(TARGETS pelsor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES pelsor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
install(FILES pelsor.ja.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man6 RENAME pelsor.6
        COMPONENT program)

# The program, installed only into one package (`component`) under
# `directory`. The compilers' version notes are of no use in an installed
# program.
function(pelsor_install_packaged_program directory component)
  install(TARGETS pelsor RUNTIME DESTINATION ${directory} COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(CMAKE_OBJCOPY)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${directory}/pelsor\"
                                  COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endfunction()

# Debian's layout for games, installed only into the package: the program in
# /usr/games, the manual page and the changelog compressed without a time
# stamp, and the licence as a machine-readable copyright file.
find_program(PELSOR_GZIP gzip)
if(PELSOR_GZIP)
  set(pelsor_debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
  add_custom_command(
    OUTPUT ${pelsor_debian_dir}/pelsor.6.gz ${pelsor_debian_dir}/ja/pelsor.6.gz
           ${pelsor_debian_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pelsor_debian_dir}/ja
    COMMAND ${PELSOR_GZIP} -9n < ${PROJECT_SOURCE_DIR}/pelsor.6 > ${pelsor_debian_dir}/pelsor.6.gz
    COMMAND ${PELSOR_GZIP} -9n < ${PROJECT_SOURCE_DIR}/pelsor.ja.6
            > ${pelsor_debian_dir}/ja/pelsor.6.gz
    COMMAND ${PELSOR_GZIP} -9n < ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
            > ${pelsor_debian_dir}/changelog.gz
    DEPENDS pelsor.6 pelsor.ja.6 packaging/debian/changelog
    COMMENT "Compressing the manual pages and the changelog for the Debian package")
  add_custom_target(pelsor_debian_files ALL
                    DEPENDS ${pelsor_debian_dir}/pelsor.6.gz ${pelsor_debian_dir}/ja/pelsor.6.gz
                            ${pelsor_debian_dir}/changelog.gz)

  pelsor_install_packaged_program(games debian)
  install(FILES ${pelsor_debian_dir}/pelsor.6.gz DESTINATION share/man/man6
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${pelsor_debian_dir}/ja/pelsor.6.gz DESTINATION share/man/ja/man6
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${pelsor_debian_dir}/changelog.gz packaging/debian/copyright
          DESTINATION share/doc/pelsor COMPONENT debian EXCLUDE_FROM_ALL)
else()
  message(STATUS "gzip not found: no Debian package")
endif()

# Fedora's layout, installed only into the RPM: the program in /usr/bin
# (Fedora keeps games there), the manual pages compressed as the Debian
# package's (gzip, as Fedora and openSUSE compress theirs),
# the licence where Fedora puts licences and the READMEs as documentation.
pelsor_install_packaged_program(bin rpm)
if(PELSOR_GZIP)
  install(FILES ${pelsor_debian_dir}/pelsor.6.gz DESTINATION share/man/man6 COMPONENT rpm
          EXCLUDE_FROM_ALL)
  install(FILES ${pelsor_debian_dir}/ja/pelsor.6.gz DESTINATION share/man/ja/man6 COMPONENT rpm
          EXCLUDE_FROM_ALL)
endif()
install(FILES LICENSE DESTINATION share/licenses/pelsor COMPONENT rpm EXCLUDE_FROM_ALL)
install(FILES README.md README.ja.md DESTINATION share/doc/pelsor COMPONENT rpm EXCLUDE_FROM_ALL)

# The game server, as a package of its own beside the game's, laid out as
# each distribution lays out a service: the program in /usr/sbin, its
# manual page in section 8, a systemd unit that runs it as an unprivileged
# user of its own with its games under /var/lib/pelsor, and the web page
# it serves under /usr/share/pelsor/site. The site is the web build's
# (PELSOR_SITE_DIR, its site/ folder); a build given none makes no server
# package.
set(PELSOR_SITE_DIR "" CACHE PATH "The web build's site/ folder, for the game server's package")
set(pelsor_server_packaged OFF)
if(TARGET pelsor-server AND PELSOR_GZIP AND NOT PELSOR_SITE_DIR STREQUAL "")
  set(pelsor_server_packaged ON)
elseif(TARGET pelsor-server)
  message(STATUS "PELSOR_SITE_DIR not set: no package for the game server")
endif()
if(pelsor_server_packaged)
  add_custom_command(
    OUTPUT ${pelsor_debian_dir}/pelsor-server.8.gz
    COMMAND ${PELSOR_GZIP} -9n < ${PROJECT_SOURCE_DIR}/pelsor-server.8
            > ${pelsor_debian_dir}/pelsor-server.8.gz
    DEPENDS pelsor-server.8
    COMMENT "Compressing the game server's manual page")
  add_custom_target(pelsor_server_manual ALL DEPENDS ${pelsor_debian_dir}/pelsor-server.8.gz)
  foreach(layout debian rpm)
    set(component ${layout}_server)
    install(TARGETS pelsor-server RUNTIME DESTINATION sbin COMPONENT ${component} EXCLUDE_FROM_ALL)
    if(CMAKE_OBJCOPY)
      install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/sbin/pelsor-server\"
                                    COMMAND_ERROR_IS_FATAL ANY)"
              COMPONENT ${component} EXCLUDE_FROM_ALL)
    endif()
    install(FILES ${pelsor_debian_dir}/pelsor-server.8.gz DESTINATION share/man/man8
            COMPONENT ${component} EXCLUDE_FROM_ALL)
    install(DIRECTORY ${PELSOR_SITE_DIR}/ DESTINATION share/pelsor/site
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
  # Debian 12 keeps units in /lib, Fedora in /usr/lib.
  install(FILES packaging/server/pelsor-server.service DESTINATION /lib/systemd/system
          COMPONENT debian_server EXCLUDE_FROM_ALL)
  install(FILES ${pelsor_debian_dir}/changelog.gz DESTINATION share/doc/pelsor-server
          COMPONENT debian_server EXCLUDE_FROM_ALL)
  install(FILES packaging/debian/copyright DESTINATION share/doc/pelsor-server
          COMPONENT debian_server EXCLUDE_FROM_ALL)
  install(FILES packaging/server/lintian-overrides DESTINATION share/lintian/overrides
          RENAME pelsor-server COMPONENT debian_server EXCLUDE_FROM_ALL)
  install(FILES packaging/server/pelsor-server.service DESTINATION lib/systemd/system
          COMPONENT rpm_server EXCLUDE_FROM_ALL)
  install(FILES LICENSE DESTINATION share/licenses/pelsor-server COMPONENT rpm_server
          EXCLUDE_FROM_ALL)
endif()

# Each package takes its own component (cpack_project_config.cmake.in).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};pelsor;debian;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_RPM_PACKAGE_SUMMARY "Number-taking game for two players at one keyboard")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Directories that the system's own packages own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man6 /usr/share/man/ja /usr/share/man/ja/man6 /usr/share/licenses
    /usr/share/doc /usr/sbin /usr/lib/systemd /usr/lib/systemd/system /usr/share/man/man8)
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/rpm_file_times.cmake")
# The same bytes from every build of one commit: the build time and every
# file's time are the source's (SOURCE_DATE_EPOCH, set by the project config),
# and the build host is not named.
set(CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${CPACK_PACKAGE_CONTACT}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible
%define _build_id_links none")

if(pelsor_server_packaged)
  set(CPACK_DEBIAN_DEBIAN_SERVER_PACKAGE_NAME pelsor-server)
  set(CPACK_DEBIAN_DEBIAN_SERVER_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_DEBIAN_SERVER_DESCRIPTION
      "game server for pelsor: play a friend on another device
pelsor-server holds games of pelsor for two players on two devices. It
serves the game's web page; a player chooses a friend on another device
there and sends the invitation link, and whoever opens it takes the second
seat. A device that reloads or loses its connection is back in its seat
where the game stands.
.
Every answer is stored in an SQLite database before it is acknowledged,
so a server killed at any moment loses no acknowledged move. The package
runs the server as a systemd service, as an unprivileged user, with its
games under /var/lib/pelsor.")
  set(CPACK_RPM_RPM_SERVER_PACKAGE_NAME pelsor-server)
  set(CPACK_RPM_RPM_SERVER_PACKAGE_SUMMARY "Game server for pelsor: play a friend on another device")
  set(CPACK_RPM_RPM_SERVER_PACKAGE_GROUP "Amusements/Games")
  set(CPACK_RPM_RPM_SERVER_PACKAGE_DESCRIPTION
      "pelsor-server holds games of pelsor for two players on two devices. It
serves the game's web page; a player chooses a friend on another device
there and sends the invitation link, and whoever opens it takes the second
seat. Every answer is stored in an SQLite database before it is
acknowledged. The package runs the server as a systemd service, as an
unprivileged user, with its games under /var/lib/pelsor.")
  set(CPACK_RPM_RPM_SERVER_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/share/man/man8 /usr/lib/systemd /usr/lib/systemd/system)
endif()
set(PELSOR_SERVER_PACKAGED ${pelsor_server_packaged})
if(pelsor_server_packaged)
  # One package per component: the game's and the server's, in each
  # distribution's layout (the RPM's components: cpack_project_config).
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};pelsor;ALL;/")
  set(CPACK_COMPONENTS_ALL debian debian_server)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_RPM_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_DEBIAN_PACKAGE_NAME pelsor)
  set(CPACK_DEBIAN_DEBIAN_DESCRIPTION
      "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_RPM_MAIN_COMPONENT rpm)
endif()
configure_file(packaging/cpack_project_config.cmake.in cpack_project_config.cmake @ONLY)

set(CPACK_GENERATOR DEB)
include(CPack)
