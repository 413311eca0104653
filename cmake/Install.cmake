# The installed program, laid out as the FHS asks: bin/mixora2, the tempo library in
# lib/mixora/ (the program looks for it in ../lib/mixora/ beside its own folder), the
# desktop entry, the icons, the AppStream data, the user guide and the man page.
# `cmake --install` (DESTDIR works) and the Debian package of `make package` use these rules.
set(MIXORA_HOMEPAGE "https://mixora.example.org" CACHE STRING "The project's web address, named in the AppStream data")
set(MIXORA_SCREENSHOTS "${MIXORA_HOMEPAGE}/screenshots" CACHE STRING "Where the AppStream screenshots are published")

set(desktop_src ${PROJECT_SOURCE_DIR}/resources/desktop)
set(desktop_out ${PROJECT_BINARY_DIR}/desktop)
configure_file(${desktop_src}/org.mixora.Mixora.metainfo.xml.in ${desktop_out}/org.mixora.Mixora.metainfo.xml @ONLY)

install(TARGETS mixora2 RUNTIME DESTINATION bin)
install(TARGETS tempoprobe LIBRARY DESTINATION lib/mixora)
install(FILES ${desktop_src}/mixora.desktop DESTINATION share/applications)
install(DIRECTORY ${MIXORA_ICON_DIR}/hicolor DESTINATION share/icons)
install(FILES ${desktop_out}/org.mixora.Mixora.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.html DESTINATION share/doc/mixora)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/controllers DESTINATION share/mixora)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION share/doc/mixora)
# The man page names the installed files, so it is written when the prefix is known
# (`cmake --install --prefix`, the package's /usr).
install(CODE "
  set(PROJECT_VERSION ${PROJECT_VERSION})
  set(MIXORA_GUIDE \${CMAKE_INSTALL_PREFIX}/share/doc/mixora/guide.html)
  set(MIXORA_TEMPO_LIBRARY \${CMAKE_INSTALL_PREFIX}/lib/mixora/libtempoprobe.so)
  set(page \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/man1/mixora2.1)
  message(STATUS \"Installing: \${page}\")
  configure_file(${desktop_src}/mixora2.1.in \${page} @ONLY)
")

# make package: a Debian package of the same tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mixora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Mixora developers")
set(CPACK_PACKAGE_CONTACT "The Mixora developers <mixora-support@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DJ mixing program with two turntable decks, a mixer and a sampler")
set(CPACK_PACKAGE_DESCRIPTION "Two turntable decks with pitch, time-stretch, filter, phaser, cue points and loops, a mixer with cross-fader and EQ, a microphone channel, an eight-pad sampler, a play list with tempo detection and Auto DJ, recording, export to WAV, MP3 and WMA, and audio CD import and burning.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${MIXORA_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The linked libraries give the dependencies; LAME is opened at run time, so it is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmp3lame0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xdg-user-dirs")
include(CPack)
