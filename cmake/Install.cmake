# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.
# Only the two programs and the files they read are installed; tests, benchmarks and
# the demo server stay in the build folder.

include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)

set(sky_app_id org.skyticker.SkyTicker)
set(sky_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(sky_datadir ${CMAKE_INSTALL_DATADIR}/skyticker)
# The package's name, not the project's: Debian looks for the copyright file here.
set(sky_docdir ${CMAKE_INSTALL_DATADIR}/doc/skyticker)
set(sky_maintainer "The SkyTicker developers <support@example.org>")
find_program(sky_gzip gzip REQUIRED)

install(TARGETS skyticker skyticker-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package, `cmake --install --strip`) also drops the compiler's
# version notes, as Debian's own strip step does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program skyticker skyticker-cli)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR \"strip \${program} failed: \${rc}\")
      endif()
    endforeach()
  endif()
")
# Debian's hardening for the installed programs: every library symbol is bound at
# start, so the table of their addresses can be made read-only.
target_link_options(skyticker PRIVATE -Wl,-z,relro,-z,now)
target_link_options(skyticker-cli PRIVATE -Wl,-z,relro,-z,now)

# The data files by name: a settings file or anything else left in data/ by a run
# from there is not shipped.
install(FILES
  data/repstn.dat data/mos-out.stn data/radar-out.stn
  data/basemap.dat data/places.dat data/splash.png data/opening.png data/traynotice.png data/about.png
  data/splash@2x.png data/opening@2x.png data/traynotice@2x.png data/about@2x.png
  data/traynotice-click.png data/traynotice-click@2x.png
  data/help-skytickerlt.html
  data/PICTURES-LICENSES.md data/STATIONS-LICENSES.md data/MAP-LICENSES.md
  DESTINATION ${sky_datadir})
install(DIRECTORY data/Graphics DESTINATION ${sky_datadir} FILES_MATCHING PATTERN "*.jpg")
install(DIRECTORY data/demo DESTINATION ${sky_datadir} FILES_MATCHING PATTERN "radar-*.gif")

# Icons: the scalable one and the rendered sizes.
install(FILES data/icons/${sky_app_id}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY data/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
  FILES_MATCHING PATTERN "${sky_app_id}.png")

# The desktop entry names the program by its installed path, which is only known at
# install time (`cmake --install --prefix` may differ from the configured prefix).
set(sky_desktop_out ${CMAKE_CURRENT_BINARY_DIR}/packaging/${sky_app_id}.desktop)
install(CODE "
  set(SKY_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/skyticker\")
  configure_file(\"${sky_pkg}/${sky_app_id}.desktop.in\" \"${sky_desktop_out}\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${sky_desktop_out}\")
")

# The machine-readable copyright file names every shipped file's licence (the
# program's by reference to the system's GPL text); the notes in the data folder say
# where each data file comes from and what was changed.
install(FILES ${sky_pkg}/copyright DESTINATION ${sky_docdir})
install(FILES ${sky_pkg}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME skyticker)

# Compressed as Debian wants documentation: best compression, and no name or time
# stamp in the header so the same input gives the same bytes.
function(sky_gzip_file in out)
  execute_process(COMMAND ${sky_gzip} -9 -n -c ${in} OUTPUT_FILE ${out} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${in} failed: ${rc}")
  endif()
endfunction()

# Metadata and manual pages carry the project version; the changelog is made from
# the metadata's release history.
set(sky_metainfo ${CMAKE_CURRENT_BINARY_DIR}/packaging/${sky_app_id}.metainfo.xml)
configure_file(${sky_pkg}/${sky_app_id}.metainfo.xml.in ${sky_metainfo} @ONLY)
install(FILES ${sky_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
sky_debian_changelog(${sky_metainfo} skyticker "${sky_maintainer}"
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
sky_gzip_file(${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${sky_docdir})
foreach(page skyticker skyticker-cli)
  set(sky_page ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1)
  configure_file(${sky_pkg}/${page}.1.in ${sky_page} @ONLY)
  sky_gzip_file(${sky_page} ${sky_page}.gz)
  install(FILES ${sky_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The Debian package.
set(CPACK_PACKAGE_NAME skyticker)
set(CPACK_PACKAGE_VENDOR "The SkyTicker developers")
set(CPACK_PACKAGE_CONTACT "${sky_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows the description in 80 columns with one space in front: lines of at
# most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
  "SkyTicker shows the weather of one station chosen on a world map: the latest
METAR observation decoded, the forecast high and low from the GFS MOS guidance,
radar images of the nearest radar site, and the current temperature in the
notification area.  skyticker-cli runs the same core on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the window's design names; Qt's SQLite driver, a plugin that no library
# dependency brings (the observation history).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comic-neue, fonts-liberation2, libqt6sql6-sqlite")
set(CPACK_GENERATOR DEB)
include(CPack)
