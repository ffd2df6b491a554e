# The browser build, configured with emscripten's toolchain (scripts/web-build.sh does
# it all): the same game library as WebAssembly, the page (site/zelvorn.html with its
# .js, .wasm and the packed DATA folder), and the headless runner for node, which
# verifies the golden replays there.
#
# The pictures, sounds and levels are not made again: they come from a native build
# (ZELVORN_HOST_BUILD), whose generators are the only ones (they need cairo). zlib,
# libjpeg, FreeType, libogg and libvorbis come from ZELVORN_WEB_DEPS (scripts/web-deps.sh builds them from
# Debian's sources; emscripten's ports would download).
set(ZELVORN_HOST_BUILD "" CACHE PATH "Native build folder with the generated pictures, sounds and levels")
set(ZELVORN_WEB_DEPS "" CACHE PATH "Prefix with zlib, libjpeg and FreeType built for wasm")
foreach(v ZELVORN_HOST_BUILD ZELVORN_WEB_DEPS)
  if(NOT IS_DIRECTORY "${${v}}")
    message(FATAL_ERROR "${v} must name a folder (scripts/web-build.sh sets it)")
  endif()
endforeach()
set(ZELVORN_DATA_DIR ${ZELVORN_HOST_BUILD}/DATA)
set(ZELVORN_GEN_DIR ${ZELVORN_HOST_BUILD}/generated)
set(ZELVORN_FONT_DIR /usr/share/fonts/truetype/liberation2)

# The frame loop catches the errors the game throws (a damaged file), so C++
# exceptions stay on; emscripten turns them off by default.
# WebAssembly SIMD: -msse2 lets the blitter's SSE2 rows (src/platform/image_list.cpp)
# build as they are, emscripten turning each into its 128-bit SIMD instruction, and
# -msimd128 lets clang vectorise the plain loops; without them every copy, colour key
# and blend went a pixel at a time and the busy frame took three times the native
# one (about 1.5 times with them). Every browser since 2021-2023 (Chrome 91, Firefox
# 89, Safari 16.4) and node 16 run it; the page says so where a browser does not.
add_compile_options(-Wall -Wextra -fexceptions -msimd128 -msse2)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

add_library(web_deps INTERFACE)
target_include_directories(web_deps INTERFACE ${ZELVORN_WEB_DEPS}/include ${ZELVORN_WEB_DEPS}/include/freetype2)
target_link_libraries(web_deps INTERFACE
  ${ZELVORN_WEB_DEPS}/lib/libfreetype.a ${ZELVORN_WEB_DEPS}/lib/libjpeg.a ${ZELVORN_WEB_DEPS}/lib/libz.a
  ${ZELVORN_WEB_DEPS}/lib/libvorbis.a ${ZELVORN_WEB_DEPS}/lib/libogg.a)

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
# libpng is not built for wasm: the runner's pictures (--shot) are stored with zlib alone.
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "png_writer\\.cpp$")
add_library(zelvorn_platform STATIC ${PLATFORM_SOURCES} src/platform/web/png_zlib.cpp)
target_include_directories(zelvorn_platform PUBLIC src)
target_link_libraries(zelvorn_platform PUBLIC web_deps)

include(${PROJECT_SOURCE_DIR}/cmake/CoreSources.cmake)
# The music's table without its bytes: the page fetches the tracks as files (site/music).
zelvorn_core_library(${ZELVORN_GEN_DIR}/embedded_assets.cpp ${ZELVORN_GEN_DIR}/music_files.cpp)

# --- the page ---
set(ZELVORN_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(PAGE_DIR ${CMAKE_SOURCE_DIR}/src/platform/web/page)
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
list(FILTER WEB_SOURCES EXCLUDE REGEX "png_zlib\\.cpp$")
add_executable(zelvorn src/app/web_main.cpp src/app/settings.cpp src/app/paths.cpp ${WEB_SOURCES})
target_link_libraries(zelvorn PRIVATE zelvorn_core)
# The fonts go with the page cut down to the characters the game can show (its text is
# Windows-1252): a tenth of their size, the same glyphs and hinting, so the same pixels.
find_program(PYFTSUBSET_EXE pyftsubset REQUIRED)
set(CP1252_UNICODES "U+0020-007E,U+00A0-00FF,U+0152,U+0153,U+0160,U+0161,U+0178,U+017D,U+017E,U+0192,U+02C6,U+02DC,\
U+2013,U+2014,U+2018-201A,U+201C-201E,U+2020-2022,U+2026,U+2030,U+2039,U+203A,U+20AC,U+2122")
set(font_args "")
set(page_fonts "")
foreach(f LiberationSans-Regular LiberationSans-Bold LiberationSans-Italic)
  set(cut ${CMAKE_BINARY_DIR}/fonts/${f}.ttf)
  add_custom_command(OUTPUT ${cut}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
    COMMAND ${PYFTSUBSET_EXE} ${ZELVORN_FONT_DIR}/${f}.ttf --unicodes=${CP1252_UNICODES} "--layout-features=*"
            --drop-tables=FFTM --output-file=${cut}
    DEPENDS ${ZELVORN_FONT_DIR}/${f}.ttf
    COMMENT "Cutting ${f} down to Windows-1252"
    VERBATIM)
  list(APPEND page_fonts ${cut})
  list(APPEND font_args "SHELL:--preload-file ${cut}@${ZELVORN_FONT_DIR}/${f}.ttf")
endforeach()
add_custom_target(zelvorn_page_fonts DEPENDS ${page_fonts})
target_link_options(zelvorn PRIVATE
  "SHELL:--shell-file ${PAGE_DIR}/zelvorn.html"
  "SHELL:--preload-file ${ZELVORN_DATA_DIR}@/DATA"
  ${font_args}
  # Debian's emcc 3.1.6 calls its HTML minifier wrongly (a list where a word belongs).
  -sMINIFY_HTML=0
  -sENVIRONMENT=web -sINITIAL_MEMORY=33554432
  "-sEXPORTED_RUNTIME_METHODS=[]")
set_target_properties(zelvorn PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${ZELVORN_SITE_DIR}
  LINK_DEPENDS "${PAGE_DIR}/zelvorn.html;${PAGE_DIR}/sw.js.in;${PAGE_DIR}/zelvorn.webmanifest;${PAGE_DIR}/index.html;${ZELVORN_GEN_DIR}/levels.stamp;${ZELVORN_GEN_DIR}/workshop.stamp;${ZELVORN_GEN_DIR}/assets.stamp;${page_fonts}")
add_dependencies(zelvorn zelvorn_page_fonts)
find_program(GZIP_EXE gzip REQUIRED)
# The icons are drawn from the game's art by the native build (server/tools/webart.cpp).
set(ICON_DIR ${ZELVORN_HOST_BUILD}/generated/icons)
add_custom_command(TARGET zelvorn POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PAGE_DIR}/index.html ${ZELVORN_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PAGE_DIR}/zelvorn.webmanifest ${ICON_DIR}/icon-192.png
          ${ICON_DIR}/icon-512.png ${ZELVORN_SITE_DIR}/
  # Emptied first: a track no longer made must not stay behind in the service worker's list.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZELVORN_SITE_DIR}/music
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZELVORN_GEN_DIR}/music ${ZELVORN_SITE_DIR}/music
  COMMAND ${CMAKE_COMMAND} -DSITE=${ZELVORN_SITE_DIR} -DTEMPLATE=${PAGE_DIR}/sw.js.in
          -P ${CMAKE_SOURCE_DIR}/cmake/ServiceWorker.cmake
  # The result server sends these compressed to browsers that take it (server/static_files.h).
  COMMAND ${CMAKE_COMMAND} -DDIR=${ZELVORN_SITE_DIR} "-DFILES=zelvorn.html;zelvorn.js;zelvorn.wasm;zelvorn.data"
          -DGZIP=${GZIP_EXE} -P ${CMAKE_SOURCE_DIR}/cmake/Precompress.cmake
  VERBATIM)

# --- the headless runner for node: the real file system, synchronous start-up (no fetch) ---
include(${PROJECT_SOURCE_DIR}/cmake/SimSources.cmake)
add_library(zelvorn_simlib STATIC ${SIM_LIB_SOURCES})
target_include_directories(zelvorn_simlib PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(zelvorn_simlib PUBLIC zelvorn_core)
add_executable(zelvorn-sim ${SIM_TOOL_SOURCES})
target_link_libraries(zelvorn-sim PRIVATE zelvorn_simlib)
target_compile_definitions(zelvorn-sim PRIVATE ZELVORN_SIM_DATA_DIR="${ZELVORN_DATA_DIR}/")
target_link_options(zelvorn-sim PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sINITIAL_MEMORY=67108864)

# --- the busy frame for node, set against the native one by scripts/web-bench.sh ---
add_executable(zelvorn-busy-frame bench/busy_frame_main.cpp)
target_link_libraries(zelvorn-busy-frame PRIVATE zelvorn_core)
target_include_directories(zelvorn-busy-frame PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_options(zelvorn-busy-frame PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sINITIAL_MEMORY=67108864
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/bench/busy_frame_cpu.js")
set_target_properties(zelvorn-busy-frame PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/bench/busy_frame_cpu.js)

# --- tests: the golden replays under node, and the page in a real Chromium ---
enable_testing()
find_program(NODE_EXE NAMES node nodejs REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB GOLDEN_REPLAYS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/replays/*.replay)
foreach(replay ${GOLDEN_REPLAYS})
  get_filename_component(name ${replay} NAME_WE)
  add_test(NAME wasm.replay.${name}
    COMMAND ${NODE_EXE} $<TARGET_FILE:zelvorn-sim> --home ${CMAKE_BINARY_DIR} --verify ${replay})
endforeach()
# Whole games in wasm: the shipped demo, and a game over two levels the native runner
# records and the browser build's runner plays back.
add_test(NAME wasm.replay.game.demo
  COMMAND ${NODE_EXE} $<TARGET_FILE:zelvorn-sim> --home ${CMAKE_BINARY_DIR} --verify ${ZELVORN_DATA_DIR}/demo.replay)
add_test(NAME wasm.replay.game.two-levels
  COMMAND ${CMAKE_COMMAND} -DRECORD=${ZELVORN_HOST_BUILD}/tools/sim/zelvorn-sim
          "-DVERIFY=${NODE_EXE} $<TARGET_FILE:zelvorn-sim>" -DWORK=${CMAKE_BINARY_DIR}/record-game
          -P ${CMAKE_SOURCE_DIR}/tests/record_game_test.cmake)
add_test(NAME web.browser
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/browser_test.py
    --site ${ZELVORN_SITE_DIR} --sim ${ZELVORN_HOST_BUILD}/tools/sim/zelvorn-sim
    --work ${CMAKE_BINARY_DIR}/browser-test)
set_tests_properties(web.browser PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# A level set made in the page's editor, exported as a download and imported again.
add_test(NAME web.set_share
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/set_share_test.py
    --site ${ZELVORN_SITE_DIR} --work ${CMAKE_BINARY_DIR}/set-share-test)
set_tests_properties(web.set_share PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
# The page with the result server: F2, touch, scaling, serving and offline play.
if(EXISTS ${ZELVORN_HOST_BUILD}/server/zelvorn-server)
  add_test(NAME web.journey
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/journey_test.py
      --site ${ZELVORN_SITE_DIR} --server ${ZELVORN_HOST_BUILD}/server/zelvorn-server
      --sim ${ZELVORN_HOST_BUILD}/tools/sim/zelvorn-sim --work ${CMAKE_BINARY_DIR}/journey-test)
  set_tests_properties(web.journey PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE)
endif()
