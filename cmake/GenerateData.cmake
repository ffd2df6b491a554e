# Runs the generators at build time. Every picture, sound and level the game shows
# comes out of these rules; nothing binary is checked in.
#
# Outputs:
#   ${ZELVORN_GEN_DIR}/embedded_assets.cpp  the lists stored in the program (ilS, ilP, ilD, wl, window art)
#   ${ZELVORN_GEN_DIR}/embedded_music.cpp   the music, rendered from tools/assetgen/music/*.score
#   ${ZELVORN_GEN_DIR}/music/*.ogg           the same tracks as files
#   ${ZELVORN_GEN_DIR}/music_files.cpp      the music's table without the tracks (the browser fetches the files)
#   ${ZELVORN_GEN_DIR}/icons/zelvorn-*.png   application icons
#   ${ZELVORN_GEN_DIR}/pack_texts.tsv        where the packs' pictures show text (for the tests)
#   ${ZELVORN_DATA_DIR}/*.gp                picture packs
#   ${CMAKE_BINARY_DIR}/contact_sheet.png   every picture of every list and pack, for review
#   ${ZELVORN_DATA_DIR}/L*.lvl              levels
#   ${ZELVORN_DATA_DIR}/sets/Workshop/      the shipped level set, from levels/workshop/*.recipe
set(ZELVORN_EMBEDDED_SOURCES "")
set(ZELVORN_DATA_OUTPUTS "")
if(TARGET assetgen)
  set(ZELVORN_EMBEDDED_SOURCES ${ZELVORN_GEN_DIR}/embedded_assets.cpp ${ZELVORN_GEN_DIR}/embedded_music.cpp)
  set(ZELVORN_SCORE_DIR ${PROJECT_SOURCE_DIR}/tools/assetgen/music)
  file(GLOB ZELVORN_SCORES CONFIGURE_DEPENDS ${ZELVORN_SCORE_DIR}/*.score)
  add_custom_command(
    OUTPUT ${ZELVORN_GEN_DIR}/embedded_assets.cpp ${ZELVORN_GEN_DIR}/embedded_music.cpp ${ZELVORN_GEN_DIR}/music_files.cpp
           ${ZELVORN_GEN_DIR}/assets.stamp ${ZELVORN_GEN_DIR}/pack_texts.tsv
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
  # The level sets shipped beside the campaign, each built from its recipes.
  set(ZELVORN_WORKSHOP_SOURCE ${PROJECT_SOURCE_DIR}/levels/workshop)
  file(GLOB ZELVORN_WORKSHOP_RECIPES CONFIGURE_DEPENDS ${ZELVORN_WORKSHOP_SOURCE}/*.recipe)
  add_custom_command(
    OUTPUT ${ZELVORN_GEN_DIR}/workshop.stamp
    COMMAND levelgen --recipes ${ZELVORN_WORKSHOP_SOURCE} --out ${ZELVORN_DATA_DIR}/sets/Workshop
    COMMAND ${CMAKE_COMMAND} -E touch ${ZELVORN_GEN_DIR}/workshop.stamp
    DEPENDS levelgen ${ZELVORN_WORKSHOP_RECIPES} ${ZELVORN_WORKSHOP_SOURCE}/set.txt
    COMMENT "Building the Workshop levels from their recipes"
    VERBATIM)
  list(APPEND ZELVORN_DATA_OUTPUTS ${ZELVORN_GEN_DIR}/workshop.stamp)
endif()
add_custom_target(zelvorn_data ALL DEPENDS ${ZELVORN_DATA_OUTPUTS})

# Every shipped level must pass the level checker: a faulty level fails the build.
# A target of its own, because leveltool links the game library, which in turn
# waits for the data above.
if(TARGET levelgen)
  add_custom_target(zelvorn_levels_checked ALL
    COMMAND leveltool check --dir ${ZELVORN_DATA_DIR}
    COMMAND leveltool check --dir ${ZELVORN_DATA_DIR}/sets/Workshop
    COMMENT "Checking the levels"
    VERBATIM)
  add_dependencies(zelvorn_levels_checked zelvorn_data leveltool)
endif()
