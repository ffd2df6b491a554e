# Finishes the site after the link: the page learns the sizes of the script, the wasm
# and the data (its loading bar counts all three), and the service worker (sw.js) is
# written from its template with the version of this build: a hash of the game's
# files, so a build with any file changed is a new worker and a new cache. The music's
# files are named in it too.
# Run as: cmake -DSITE=... -DTEMPLATE=.../sw.js.in -P ServiceWorker.cmake
set(sizes "")
foreach(f zelvorn.js zelvorn.wasm zelvorn.data)
  file(SIZE ${SITE}/${f} n)
  list(APPEND sizes ${n})
endforeach()
list(JOIN sizes " " sizes)
file(READ ${SITE}/zelvorn.html page)
string(REPLACE "@ZELVORN_FILE_SIZES@" "${sizes}" page "${page}")
file(WRITE ${SITE}/zelvorn.html "${page}")
set(sums "")
foreach(f zelvorn.html zelvorn.js zelvorn.wasm zelvorn.data zelvorn.webmanifest icon-192.png icon-512.png)
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "${SITE}/${f} is missing: the service worker would keep an incomplete game")
  endif()
  file(SHA256 ${SITE}/${f} sum)
  string(APPEND sums "${sum}")
endforeach()
# The music's files (music/*.ogg) are kept as the page fetches them, and count in the
# version like the rest.
file(GLOB music RELATIVE ${SITE} ${SITE}/music/*.ogg)
list(SORT music)
set(ZELVORN_MUSIC_FILES "")
foreach(f ${music})
  file(SHA256 ${SITE}/${f} sum)
  string(APPEND sums "${f}${sum}")
  list(APPEND ZELVORN_MUSIC_FILES "'${f}'")
endforeach()
list(JOIN ZELVORN_MUSIC_FILES ", " ZELVORN_MUSIC_FILES)
string(SHA256 version "${sums}")
string(SUBSTRING "${version}" 0 16 ZELVORN_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
