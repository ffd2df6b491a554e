# The game library's sources, shared by the desktop and the browser builds: everything
# that never touches the machine, with the main window and what it draws over the game.
file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/assets/*.cpp ${PROJECT_SOURCE_DIR}/src/game/*.cpp ${PROJECT_SOURCE_DIR}/src/menu/*.cpp
  ${PROJECT_SOURCE_DIR}/src/windows/*.cpp ${PROJECT_SOURCE_DIR}/src/web/*.cpp)
list(APPEND CORE_SOURCES
  ${PROJECT_SOURCE_DIR}/src/app/main_window.cpp ${PROJECT_SOURCE_DIR}/src/app/notes.cpp
  ${PROJECT_SOURCE_DIR}/src/app/question.cpp)
