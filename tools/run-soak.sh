#!/usr/bin/env bash
# The soak run: the game for many rendered frames (default 20000) in a
# 160 x 128 window with the frame limiter off, while keys are held and
# pressed and the view turns; resident memory at the end must be within 5 %
# of what it was after 500 frames, and the debug context must report no GL
# error.  Runs on its own virtual display.
# Usage: bash tools/run-soak.sh [nubo_soak binary] [frames] [warm-up frames]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
soak=$(readlink -f "${1:-$root/build/nubo_soak}")
frames=${2:-20000}
warmup=${3:-500}
if [ -z "${NUBO_SOAK_DISPLAY:-}" ]; then
  # A display of its own: the run sends real key presses through the X server.
  export NUBO_SOAK_DISPLAY=1
  exec bash "$root/tools/with-display.sh" --screen 640x480x24 bash "$0" "$soak" "$frames" "$warmup"
fi
cd "$root/assets"
"$soak" "$frames" "$warmup" 160 5 | grep -v '^Brightness: \|activated $\|^Changed back to normal $'
