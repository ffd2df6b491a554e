#!/bin/sh
# Input latency from outside the game: the game runs full screen on a 640 x 480 Xvfb
# screen (one surface pixel per screen pixel), F3 starts play on level 1, and after
# the hero's start shield has faded latency_probe presses Up and Down in turn at
# random moments against the frame timer, each after the screen has been still for
# 150 ms, and times each key-down until the corridor the hero walks in changes on the
# screen. Prints every time and min, median and max.
#   scripts/latency.sh [PRESSES]
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-release}
PRESSES=${1:-40}
DISP=${DISP:-:87}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j2 --target zelvorn >/dev/null
cc -O2 -Wall -o "$BUILD/latency_probe" scripts/latency_probe.c -lX11 /usr/lib/x86_64-linux-gnu/libXtst.so.6
Xvfb "$DISP" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
cleanup() { kill "$game" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$home"; }
game=
trap cleanup EXIT
sleep 1
# The game keeps its files beside the program: run a copy in a scratch folder.
cp "$BUILD/zelvorn" "$home/" && cp -r "$BUILD/DATA" "$home/"
DISPLAY="$DISP" SDL_AUDIODRIVER=dummy "$home/zelvorn" >/dev/null 2>&1 &
game=$!
sleep 3
DISPLAY="$DISP" xdotool key F3
sleep 6   # the hero appears, and its start shield (150 frames) sparkles out
# The hero starts at (392, 328) on level 1's first screen, in a corridor that runs the
# height of the screen (x 392-439); he walks on until a wall stops him, so the probe
# watches the whole corridor, wherever he came to rest.
DISPLAY="$DISP" "$BUILD/latency_probe" 392 40 48 432 Up Down "$PRESSES"
