# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.
# Only the two programs and the files they read are installed; tests, benchmarks and
# the demo server stay in the build folder.

include(GNUInstallDirs)

set(sky_app_id org.skyticker.SkyTicker)
set(sky_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(sky_datadir ${CMAKE_INSTALL_DATADIR}/skyticker)

install(TARGETS skyticker skyticker-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The data files by name: a settings file or anything else left in data/ by a run
# from there is not shipped.
install(FILES
  data/repstn.dat data/mos-out.stn data/radar-out.stn
  data/basemap.dat data/places.dat data/splash.png data/opening.png data/traynotice.png data/about.png
  data/splash@2x.png data/opening@2x.png data/traynotice@2x.png data/about@2x.png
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

# Metadata and manual pages carry the project version.
configure_file(${sky_pkg}/${sky_app_id}.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/${sky_app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${sky_app_id}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(page skyticker skyticker-cli)
  configure_file(${sky_pkg}/${page}.1.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1 @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The Debian package.
set(CPACK_PACKAGE_NAME skyticker)
set(CPACK_PACKAGE_VENDOR "The SkyTicker developers")
set(CPACK_PACKAGE_CONTACT "The SkyTicker developers <support@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "current weather of one station, with the temperature in the tray")
set(CPACK_PACKAGE_DESCRIPTION
  "SkyTicker shows the weather of one station chosen on a world map: the latest METAR
observation decoded, the forecast high and low from the GFS MOS guidance, radar
images of the nearest radar site, and the current temperature in the notification
area.  skyticker-cli runs the same core on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://skyticker.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the window's design names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comic-neue, fonts-liberation2")
set(CPACK_GENERATOR DEB)
include(CPack)
