# The headless runner's sources, shared by the desktop build (tools/sim) and the
# browser build's runner for node (cmake/Web.cmake): the library the scenario tests
# link, and the tool, whose main.cpp picks one of the kinds of run.
set(SIM_DIR ${PROJECT_SOURCE_DIR}/tools/sim)
set(SIM_LIB_SOURCES ${SIM_DIR}/json.cpp ${SIM_DIR}/script.cpp ${SIM_DIR}/options.cpp ${SIM_DIR}/simulator.cpp
  ${SIM_DIR}/player_moves.cpp
  ${SIM_DIR}/replay.cpp ${SIM_DIR}/players.cpp ${SIM_DIR}/planner.cpp ${SIM_DIR}/memory.cpp
  # The settings file, read as the game reads it (the title demo's setting).
  ${PROJECT_SOURCE_DIR}/src/app/settings.cpp ${PROJECT_SOURCE_DIR}/src/app/paths.cpp)
set(SIM_TOOL_SOURCES ${SIM_DIR}/main.cpp ${SIM_DIR}/run_outputs.cpp ${SIM_DIR}/run_verify.cpp
  ${SIM_DIR}/run_recorded.cpp ${SIM_DIR}/run_tune.cpp ${SIM_DIR}/run_scripted.cpp ${SIM_DIR}/run_game.cpp)
