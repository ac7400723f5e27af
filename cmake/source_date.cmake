# The time stamped into the packages, as seconds since 1970 (the
# SOURCE_DATE_EPOCH convention): the builder's SOURCE_DATE_EPOCH when it is
# set; otherwise the time of the last commit, in a git checkout; otherwise
# the date of the newest entry of the Debian changelog, which a release
# tarball carries. So two builds of one commit stamp the same time, wherever
# and whenever they are made.

function(pelsor_source_date_epoch out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()

  find_package(Git QUIET)
  if(Git_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(${out} "${commit_time}" PARENT_SCOPE)
      return()
    endif()
  endif()

  # " -- Name <address>  Sun, 13 Dec 2026 12:00:00 +0000"
  file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog" trailer
       REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
  set(date_pattern "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])")
  if(NOT trailer MATCHES "${date_pattern}")
    message(FATAL_ERROR "packaging/debian/changelog has no date to stamp the packages with")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  math(EXPR seconds_of_day
       "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  # Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  if(month GREATER 2)
    math(EXPR shifted_month "${month} - 3")
  else()
    math(EXPR shifted_month "${month} + 9")
  endif()
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400 + ${seconds_of_day} - (${offset})")
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
