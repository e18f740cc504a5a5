# The package changelog made from an AppStream release history (cmake/DebianChangelog.cmake).
# Run as: cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -P debian_changelog_test.cmake
#
# A history with several releases must give the expected changelog byte for byte;
# histories the changelog cannot be made from must stop the configure with a message.

cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/DebianChangelog.cmake)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(maintainer "The SkyTicker developers <support@example.org>")
file(MAKE_DIRECTORY ${WORK})
set(failures 0)

sky_debian_changelog(${here}/releases.metainfo.xml skyticker "${maintainer}" ${WORK}/changelog)
file(READ ${WORK}/changelog got)
file(READ ${here}/releases.changelog want)
if(NOT got STREQUAL want)
  message(SEND_ERROR "changelog of releases.metainfo.xml differs:\n--- got\n${got}--- expected\n${want}")
  math(EXPR failures "${failures} + 1")
endif()

# Each case: a name, the <releases> block, a piece of the expected error message.
set(cases
  "no date|<release version=\"1.2\"/>|release 1.2 has no date"
  "no version|<release date=\"2026-01-01\"/>|a release without a version"
  "month 13|<release version=\"1.2\" date=\"2026-13-01\"/>|release date is not YYYY-MM-DD: '2026-13-01'"
  "month 00|<release version=\"1.2\" date=\"2026-00-10\"/>|release date is not YYYY-MM-DD: '2026-00-10'"
  "day 00|<release version=\"1.2\" date=\"2026-01-00\"/>|release date is not YYYY-MM-DD: '2026-01-00'"
  "date and time|<release version=\"1.2\" date=\"2026-01-01T10:00:00Z\"/>|release date is not YYYY-MM-DD"
  "no releases||no release in"
)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 releases)
  list(GET parts 2 message)
  file(WRITE ${WORK}/bad.metainfo.xml "<component>\n  <releases>\n    ${releases}\n  </releases>\n</component>\n")
  file(WRITE ${WORK}/bad.cmake "cmake_minimum_required(VERSION 3.25)\n"
    "include(${SOURCE}/cmake/DebianChangelog.cmake)\n"
    "sky_debian_changelog(${WORK}/bad.metainfo.xml skyticker \"${maintainer}\" ${WORK}/bad-changelog)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/bad.cmake
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${message}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${name}: expected a failure saying \"${message}\", got exit ${rc}:\n${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
