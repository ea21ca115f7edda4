# Installation as a Debian game, and the Debian package.
#
#   <prefix>/games/vorago                     the launcher
#   <prefix>/lib/games/vorago/vorago          the program
#   <prefix>/share/games/vorago/*.wav         its three sounds
#   <prefix>/share/applications, icons/hicolor, man/man6, metainfo, doc
#
# `cmake --install` honours --prefix and DESTDIR.  The launcher, the desktop
# entry and the manual page name installed paths, so they are written when
# installing, from the prefix in force then (install_paths.cmake).
#
# `cpack` in a build folder makes vorago_<version>_<arch>.deb for /usr;
# packaging/build-deb.sh does it with Debian's build flags.
include(GNUInstallDirs)

set(VORAGO_INSTALL_GAMESDIR "games" CACHE STRING
    "Folder of the launcher, under the prefix")
set(VORAGO_INSTALL_PROGRAMDIR "lib/games/vorago" CACHE STRING
    "Folder of the program, under the prefix")
set(VORAGO_INSTALL_SOUNDSDIR "${CMAKE_INSTALL_DATAROOTDIR}/games/vorago" CACHE STRING
    "Folder of the sounds, under the prefix")
set(VORAGO_APP_ID "org.example.vorago" CACHE STRING "AppStream component id")
set(VORAGO_HOMEPAGE "https://vorago.example.org" CACHE STRING
    "Home page; the screenshots are published under <home page>/docs/")
set(VORAGO_MAINTAINER "Tamrel <tamrel@example.org>" CACHE STRING
    "Maintainer named in the Debian package")

set(VORAGO_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VORAGO_ICON_SIZES 32 48 64 128)

install(TARGETS vorago RUNTIME DESTINATION ${VORAGO_INSTALL_PROGRAMDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/hum.wav ${PROJECT_SOURCE_DIR}/data/jet.wav
              ${PROJECT_SOURCE_DIR}/data/explode.wav
        DESTINATION ${VORAGO_INSTALL_SOUNDSDIR})

foreach(size IN LISTS VORAGO_ICON_SIZES)
  install(FILES ${VORAGO_PACKAGING}/icons/vorago-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME vorago.png)
endforeach()
install(FILES ${VORAGO_PACKAGING}/icons/vorago.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

configure_file(${VORAGO_PACKAGING}/vorago.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${VORAGO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${VORAGO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${VORAGO_PACKAGING}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(CODE "
  set(VORAGO_PACKAGING \"${VORAGO_PACKAGING}\")
  set(VORAGO_STAGING \"${PROJECT_BINARY_DIR}/packaging/installed\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(VORAGO_INSTALL_GAMESDIR \"${VORAGO_INSTALL_GAMESDIR}\")
  set(VORAGO_INSTALL_PROGRAMDIR \"${VORAGO_INSTALL_PROGRAMDIR}\")
  set(VORAGO_INSTALL_SOUNDSDIR \"${VORAGO_INSTALL_SOUNDSDIR}\")
  set(VORAGO_INSTALL_APPSDIR \"${CMAKE_INSTALL_DATAROOTDIR}/applications\")
  set(VORAGO_INSTALL_MAN6DIR \"${CMAKE_INSTALL_MANDIR}/man6\")
  set(VORAGO_INSTALL_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(VORAGO_STRIP \"${CMAKE_STRIP}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_paths.cmake\")")

# `cmake --build <dir> --target icons` redraws the committed icons; the same
# drawing always gives the same bytes.
add_custom_target(icons
  COMMAND make_icons ${VORAGO_PACKAGING}/icons
  DEPENDS make_icons
  COMMENT "Drawing packaging/icons/vorago-{32,48,64,128}.png, vorago.svg and vorago.xpm"
  VERBATIM)

# The Debian package.  DESTDIR staging keeps the prefix at /usr while
# installing, so the files written at install time name the real paths.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorago)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VORAGO_MAINTAINER}")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "steer a falling ship down an endless shaft")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Vorago is a small one-screen arcade game. You thrust a ship down an
endless shaft whose walls scroll up ever faster, wander from side to side
and narrow as the descent goes on. Touch a wall and the ship bursts into
particles. The score is the number of hundredths of a second survived.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VORAGO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# `make package_source`: the sources alone, without build folders or history.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/")
include(CPack)
