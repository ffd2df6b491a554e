# The program answers --help, -h, --version and -V before anything else: with no
# display, no sound, no DATA folder and no home folder. Its messages name it
# "zelvorn", not the path it was started from.
#
# cmake -DGAME=path/to/zelvorn -DWORK=folder -P first_contact_test.cmake
foreach(v GAME WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "first contact test: ${v} is not set")
  endif()
endforeach()

# A copy alone in an empty folder: nothing beside it, nowhere to keep files.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin")
file(COPY "${GAME}" DESTINATION "${WORK}/bin")
get_filename_component(name "${GAME}" NAME)
set(game "${WORK}/bin/${name}")
set(bare_env "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
    --unset=SDL_AUDIODRIVER --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME "HOME=${WORK}/no-such-home")

function(run expect_rc)
  execute_process(COMMAND ${bare_env} "${game}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "first contact test: 'zelvorn ${ARGN}' ended with ${rc}, not ${expect_rc}:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

foreach(opt --help -h)
  run(0 ${opt})
  if(NOT out MATCHES "^Usage: zelvorn " OR NOT out MATCHES "--version" OR NOT err STREQUAL "")
    message(FATAL_ERROR "first contact test: 'zelvorn ${opt}' printed:\n${out}\nand on stderr:\n${err}")
  endif()
endforeach()

foreach(opt --version -V)
  run(0 ${opt})
  if(NOT out MATCHES "^zelvorn [^\n]+\n$" OR NOT err STREQUAL "")
    message(FATAL_ERROR "first contact test: 'zelvorn ${opt}' printed:\n${out}\nand on stderr:\n${err}")
  endif()
endforeach()

run(2 --bogus)
if(NOT err MATCHES "^zelvorn: unknown option '--bogus'\nTry 'zelvorn --help' for the options.\n$" OR NOT out STREQUAL "")
  message(FATAL_ERROR "first contact test: 'zelvorn --bogus' printed:\n${out}\nand on stderr:\n${err}")
endif()
