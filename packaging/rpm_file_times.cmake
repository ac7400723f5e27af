# Run by cpack after it has installed a package's files and before it makes
# the package: for the RPM, every file and folder takes the source's time
# (SOURCE_DATE_EPOCH, which cpack_project_config.cmake sets), so that two
# builds give the same bytes. rpmbuild only clamps times newer than that,
# and a checkout or an unpacked tarball may hold older ones.
if(NOT CPACK_GENERATOR STREQUAL "RPM")
  return()
endif()
file(GLOB_RECURSE pelsor_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
if(pelsor_staged)
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${pelsor_staged}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
