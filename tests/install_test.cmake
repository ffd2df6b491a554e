# Installs the built game into a fresh prefix and runs the installed program on SDL's
# dummy drivers for a few frames: it must find its data in the installed data folder
# and keep its scores in the player's data folder, never beside the program.
#
# cmake -DBUILD_DIR=... -DWORK=... -DBINDIR=... -DDATADIR=... -DSHAREDIR=... -DMANDIR=... -DAPP_ID=... -P install_test.cmake
foreach(v BUILD_DIR WORK BINDIR DATADIR SHAREDIR MANDIR APP_ID)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "install test: ${v} is not set")
  endif()
endforeach()

function(check_exists path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "install test: ${path} was not installed or written")
  endif()
endfunction()

set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")

# Installs one component, so that the player's own install_manifest.txt in the build
# folder (the uninstall list) is not replaced by this test's.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DESTDIR "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component Unspecified
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install test: cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(game "${prefix}/${BINDIR}/zelvorn")
check_exists("${game}")
check_exists("${prefix}/${DATADIR}/DATA/L01.lvl")
check_exists("${prefix}/${DATADIR}/DATA/m00.gp")
# The shipped level set beside the campaign, with the file that names it.
check_exists("${prefix}/${DATADIR}/DATA/sets/Workshop/L01.lvl")
check_exists("${prefix}/${DATADIR}/DATA/sets/Workshop/set.txt")
check_exists("${prefix}/${SHAREDIR}/applications/zelvorn.desktop")
check_exists("${prefix}/${SHAREDIR}/metainfo/${APP_ID}.metainfo.xml")
check_exists("${prefix}/${MANDIR}/man6/zelvorn.6")
foreach(size 48 64 128 256)
  check_exists("${prefix}/${SHAREDIR}/icons/hicolor/${size}x${size}/apps/zelvorn.png")
endforeach()

# The desktop files pass their validators where those are installed.
find_program(DESKTOP_VALIDATE desktop-file-validate)
if(DESKTOP_VALIDATE)
  execute_process(COMMAND "${DESKTOP_VALIDATE}" "${prefix}/${SHAREDIR}/applications/zelvorn.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "install test: desktop-file-validate:\n${out}\n${err}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${prefix}/${SHAREDIR}/metainfo/${APP_ID}.metainfo.xml"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install test: appstreamcli validate:\n${out}\n${err}")
  endif()
endif()

# Runs the installed game for 20 frames with the given environment changes.
function(run_game)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "HOME=${WORK}/home" ${ARGN}
            "${game}" --windowed --frames 20
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install test: the installed game ended with ${rc}:\n${out}\n${err}")
  endif()
endfunction()

# The player's folder is made at the first start; scores.sav is written there only once
# the table has something new, which 20 frames never give.
run_game("XDG_DATA_HOME=${WORK}/xdg data")
check_exists("${WORK}/xdg data/zelvorn")

run_game(--unset=XDG_DATA_HOME)
check_exists("${WORK}/home/.local/share/zelvorn")

foreach(stray "${prefix}/${BINDIR}/scores.sav" "${prefix}/${DATADIR}/scores.sav" "${WORK}/scores.sav")
  if(EXISTS "${stray}")
    message(FATAL_ERROR "install test: ${stray} was written: an installed game must keep its files in the player's data folder")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
