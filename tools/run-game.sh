#!/usr/bin/env bash
# Builds the game (installing what is missing to build and run it; not the
# tests, benchmarks or generators) and starts it.
# Usage (as root on Debian 12): bash tools/run-game.sh [game options]
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
# A fresh build folder is set up for the game alone; one the test command
# made keeps its tests, and only the game is built here.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build -j"$(nproc)" --target nubo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nubo needs a graphical display, and none was found (DISPLAY is not set)."
  echo "Start it from a desktop session, or on a headless machine under Xvfb (apt-get install xvfb xauth):"
  echo "  xvfb-run -a -s \"-screen 0 1280x1024x24\" bash tools/run-game.sh"
  exit 1
fi

# The game reads its shaders, settings, font and level from its working folder.
cd assets
exec ../build/nubo "$@"
