#!/usr/bin/env bash
# Builds Nubo (installing what is missing) and starts the game.
# Usage (as root on Debian 12): bash tools/run-game.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nubo needs a graphical display, and none was found (DISPLAY is not set)."
  echo "Start it from a desktop session, or on a headless machine under Xvfb:"
  echo "  xvfb-run -a -s \"-screen 0 1280x1024x24\" bash tools/run-game.sh"
  exit 1
fi

# The game reads its shaders, settings, font and level from its working folder.
cd assets
exec ../build/nubo "$@"
