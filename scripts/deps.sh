#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Usage: scripts/deps.sh [run|test|web|measure]   (measure: the difficulty measurement's plot)
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-mixer-dev libvorbis-dev
  libcurl4-openssl-dev
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev libcairo2-dev
  fonts-dejavu-core fonts-liberation2
  libboost1.81-dev libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev
)
# The browser version: emscripten, dpkg-source to unpack the libraries' Debian sources,
# python3 for the page's server and its test, Chromium for that test; fonttools cuts the
# page's fonts down to the characters the game shows.
web_packages=(emscripten dpkg-dev python3 fonttools)
if [ "${1:-run}" = web ]; then
  packages+=("${web_packages[@]}")
fi
if [ "${1:-run}" = test ]; then
  packages+=(googletest libgtest-dev libbenchmark-dev xvfb xauth clang-14 libclang-rt-14-dev)
  packages+=("${web_packages[@]}" chromium postgresql nginx-light)
fi
if [ "${1:-run}" = measure ]; then
  packages+=(python3 python3-cairo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt_get=(apt-get)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  apt_get=(sudo apt-get)
else
  echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
  echo "Run: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
