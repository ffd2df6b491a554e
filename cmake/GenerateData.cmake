# Runs the generators at build time. Every picture, sound and level the game shows
# comes out of these rules; nothing binary is checked in.
#
# Outputs:
#   ${ZELVORN_GEN_DIR}/embedded_assets.cpp  the lists stored in the program (ilS, ilP, ilD, wl, window art)
#   ${ZELVORN_GEN_DIR}/embedded_music.cpp   the music, rendered from tools/assetgen/music/*.score
#   ${ZELVORN_GEN_DIR}/music/*.ogg           the same tracks as files
#   ${ZELVORN_GEN_DIR}/icons/zelvorn-*.png   application icons
#   ${ZELVORN_GEN_DIR}/pack_texts.tsv        where the packs' pictures show text (for the tests)
#   ${ZELVORN_DATA_DIR}/*.gp                picture packs
#   ${CMAKE_BINARY_DIR}/contact_sheet.png   every picture of every list and pack, for review
#   ${ZELVORN_DATA_DIR}/L*.lvl              levels
set(ZELVORN_EMBEDDED_SOURCES "")
set(ZELVORN_DATA_OUTPUTS "")
if(TARGET assetgen)
  set(ZELVORN_EMBEDDED_SOURCES ${ZELVORN_GEN_DIR}/embedded_assets.cpp ${ZELVORN_GEN_DIR}/embedded_music.cpp)
  set(ZELVORN_SCORE_DIR ${PROJECT_SOURCE_DIR}/tools/assetgen/music)
  file(GLOB ZELVORN_SCORES CONFIGURE_DEPENDS ${ZELVORN_SCORE_DIR}/*.score)
  add_custom_command(
    OUTPUT ${ZELVORN_GEN_DIR}/embedded_assets.cpp ${ZELVORN_GEN_DIR}/embedded_music.cpp ${ZELVORN_GEN_DIR}/assets.stamp
           ${ZELVORN_GEN_DIR}/pack_texts.tsv
           ${CMAKE_BINARY_DIR}/contact_sheet.png
    COMMAND assetgen --data ${ZELVORN_DATA_DIR} --gen ${ZELVORN_GEN_DIR} --music ${ZELVORN_SCORE_DIR}
            --sheet ${CMAKE_BINARY_DIR}/contact_sheet.png
    COMMAND ${CMAKE_COMMAND} -E touch ${ZELVORN_GEN_DIR}/assets.stamp
    DEPENDS assetgen ${ZELVORN_SCORES}
    COMMENT "Drawing pictures and synthesising sounds"
    VERBATIM)
  list(APPEND ZELVORN_DATA_OUTPUTS ${ZELVORN_GEN_DIR}/assets.stamp)
endif()
if(TARGET levelgen)
  add_custom_command(
    OUTPUT ${ZELVORN_GEN_DIR}/levels.stamp
    COMMAND levelgen --out ${ZELVORN_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${ZELVORN_GEN_DIR}/levels.stamp
    DEPENDS levelgen
    COMMENT "Building the levels"
    VERBATIM)
  list(APPEND ZELVORN_DATA_OUTPUTS ${ZELVORN_GEN_DIR}/levels.stamp)
endif()
add_custom_target(zelvorn_data ALL DEPENDS ${ZELVORN_DATA_OUTPUTS})

# Every shipped level must pass the level checker: a faulty level fails the build.
# A target of its own, because leveltool links the game library, which in turn
# waits for the data above.
if(TARGET levelgen)
  add_custom_target(zelvorn_levels_checked ALL
    COMMAND leveltool check --dir ${ZELVORN_DATA_DIR}
    COMMENT "Checking the levels"
    VERBATIM)
  add_dependencies(zelvorn_levels_checked zelvorn_data leveltool)
endif()
