# What `cmake --install` puts where. Packagers choose the folders with the usual
# GNUInstallDirs variables (CMAKE_INSTALL_BINDIR=games for /usr/games) and
# ZELVORN_INSTALL_DATADIR for the game's own data (share/games/zelvorn for
# /usr/share/games); the desktop entry, metainfo, icons and manual page always go
# where the desktop looks for them.
set(ZELVORN_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/zelvorn" CACHE STRING
    "Folder (relative to the prefix, or absolute) that receives the game's DATA folder")
set(ZELVORN_APP_ID "example.zelvorn.Zelvorn")

if(IS_ABSOLUTE "${ZELVORN_INSTALL_DATADIR}")
  set(ZELVORN_FULL_DATA_DIR "${ZELVORN_INSTALL_DATADIR}/DATA")
else()
  set(ZELVORN_FULL_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${ZELVORN_INSTALL_DATADIR}/DATA")
endif()
# The program finds its data relative to itself, so an install into any prefix
# (cmake --install build --prefix ~/.local) works, not only the one configured.
file(RELATIVE_PATH ZELVORN_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${ZELVORN_FULL_DATA_DIR}")

if(TARGET zelvorn)
  target_compile_definitions(zelvorn PRIVATE
    ZELVORN_INSTALL_DATA_FROM_BIN="${ZELVORN_DATA_FROM_BIN}"
    ZELVORN_INSTALL_DATA_DIR="${ZELVORN_FULL_DATA_DIR}")

  install(TARGETS zelvorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Only the game's files: no build stamps or stray files that may lie in build/DATA.
  install(DIRECTORY ${ZELVORN_DATA_DIR}/ DESTINATION ${ZELVORN_INSTALL_DATADIR}/DATA
          FILES_MATCHING PATTERN "*.gp" PATTERN "L*.lvl" PATTERN "demo.replay" PATTERN "set.txt")

  install(FILES ${PROJECT_SOURCE_DIR}/dist/zelvorn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/${ZELVORN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 48 64 128 256)
    install(FILES ${ZELVORN_GEN_DIR}/icons/zelvorn-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zelvorn.png)
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/dist/zelvorn.6.in ${CMAKE_BINARY_DIR}/zelvorn.6 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/zelvorn.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
