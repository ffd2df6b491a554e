# The environment emscripten needs here; sourced by the web scripts.
#
# - EM_CACHE: emscripten keeps its system libraries (libc, libc++, libc++abi with and
#   without exceptions ...) in a cache. Debian's package ships that cache built, but
#   read-only and frozen at /usr/share/emscripten/cache. Ours is a writable folder
#   outside the source tree, seeded with symbolic links to the libraries Debian built
#   (under a second): building them afresh takes emscripten many minutes on two cores,
#   libc alone most of it. Anything not shipped is built into the cache on first use.
# - NODE_PATH: emscripten's JavaScript optimiser needs the acorn parser, which Debian
#   installs under /usr/share/nodejs; a node that is not Debian's own (NodeSource's,
#   for one) does not look there by itself.
export ZELVORN_WEB_CACHE="${ZELVORN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvorn-web}"
export EM_CACHE="${EM_CACHE:-$ZELVORN_WEB_CACHE/emcache}"
export EM_FROZEN_CACHE=""
case ":${NODE_PATH:-}:" in
  *:/usr/share/nodejs:*) ;;
  *) export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" ;;
esac
if [ ! -e "$EM_CACHE/sysroot_install.stamp" ] && [ -f /usr/share/emscripten/cache/sysroot_install.stamp ] &&
   [ "${ZELVORN_WEB_FRESH_SYSLIBS:-0}" != 1 ]; then
  mkdir -p "$EM_CACHE"
  cp -rs /usr/share/emscripten/cache/sysroot "$EM_CACHE/"
  cp /usr/share/emscripten/cache/sysroot_install.stamp "$EM_CACHE/"
fi
mkdir -p "$EM_CACHE"
# CMake runs test programs built for wasm under node (try_run, check_type_size).
# emcmake's default passes node --experimental-wasm-threads, which today's node refuses
# (so every such check failed with node's exit status as its "result"); and node's
# own fetch() makes emscripten 3.1.6's start-up code fetch the .wasm as a URL, which
# fails for a file path, so that fetch is turned off.
export ZELVORN_WASM_EMULATOR="$(command -v node);--no-experimental-fetch"
