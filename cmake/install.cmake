# Installation as a Debian game.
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
# The Debian package is built from debian/ by debhelper, which installs
# through these rules; packaging/build-deb.sh builds it.
include(GNUInstallDirs)

set(VORAGO_INSTALL_GAMESDIR "games" CACHE STRING
    "Folder of the launcher, under the prefix")
set(VORAGO_INSTALL_PROGRAMDIR "lib/games/vorago" CACHE STRING
    "Folder of the program, under the prefix")
set(VORAGO_INSTALL_SOUNDSDIR "${CMAKE_INSTALL_DATAROOTDIR}/games/vorago" CACHE STRING
    "Folder of the sounds, under the prefix")

# The project's identity is named once, in debian/control; the AppStream
# metainfo takes its id and home page (the screenshots are published under
# <home page>/docs/) from there.
set(VORAGO_CONTROL ${PROJECT_SOURCE_DIR}/debian/control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORAGO_CONTROL})
function(vorago_identity out field)
  file(STRINGS ${VORAGO_CONTROL} line REGEX "^${field}:" LIMIT_COUNT 1)
  string(REGEX REPLACE "^${field}:[ \t]*" "" value "${line}")
  if(value STREQUAL "")
    message(FATAL_ERROR "debian/control names no ${field}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
vorago_identity(VORAGO_APP_ID X-Appstream-Id)
vorago_identity(VORAGO_HOMEPAGE Homepage)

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
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(CODE "
  set(VORAGO_PACKAGING \"${VORAGO_PACKAGING}\")
  set(VORAGO_SOURCE \"${PROJECT_SOURCE_DIR}\")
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
