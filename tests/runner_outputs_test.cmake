# The runner writes what it is asked for with made input too: --state, --trace, --shot
# and --draws with --bot and with --soak, as with a script.
#
# cmake -DSIM=path/to/zelvorn-sim -DWORK=folder -DSOURCE=bot|soak -P runner_outputs_test.cmake
foreach(v SIM WORK SOURCE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "runner outputs test: ${v} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(frames 60)
execute_process(COMMAND "${SIM}" --home "${WORK}" --play 1 --frames ${frames} --${SOURCE} 5
                        --state "${WORK}/state.json" --trace "${WORK}/trace.jsonl"
                        --shot "59:${WORK}/last.png" --draws "10:${WORK}/draws.jsonl"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "runner outputs test: zelvorn-sim --${SOURCE} failed (${rc}):\n${out}\n${err}")
endif()

foreach(f state.json trace.jsonl last.png draws.jsonl)
  if(NOT EXISTS "${WORK}/${f}")
    message(FATAL_ERROR "runner outputs test: --${SOURCE} did not write ${f}:\n${out}\n${err}")
  endif()
endforeach()

file(STRINGS "${WORK}/trace.jsonl" lines)
list(LENGTH lines count)
if(NOT count EQUAL frames)
  message(FATAL_ERROR "runner outputs test: ${count} trace lines for ${frames} frames")
endif()
list(GET lines 59 last)
if(NOT last MATCHES "\"Frame\": *59[,}]")
  message(FATAL_ERROR "runner outputs test: the last trace line is not frame 59: ${last}")
endif()

file(READ "${WORK}/state.json" state)
string(JSON done GET "${state}" Frames)
if(NOT done EQUAL frames)
  message(FATAL_ERROR "runner outputs test: the state is after frame ${done}, not after ${frames}")
endif()

file(READ "${WORK}/last.png" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "runner outputs test: last.png is not a PNG picture")
endif()

file(STRINGS "${WORK}/draws.jsonl" draws)
list(LENGTH draws drawCount)
if(drawCount LESS 10)
  message(FATAL_ERROR "runner outputs test: only ${drawCount} draws logged for frame 10")
endif()
