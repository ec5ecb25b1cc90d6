#!/usr/bin/env bash
# Runs a command on a virtual X display of its own and ends the display with
# it: with-display.sh [--screen WxHxD] command [args...]
# The server picks a free display number itself (-displayfd), so that several
# of these started at the same moment never reach for the same one.
set -euo pipefail
screen=1280x1024x24
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi

fifo=$(mktemp -u /tmp/nubo-display-XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
number=""
# The server writes its number once it accepts connections.
read -r -t 30 number <"$fifo" || true
rm -f "$fifo"
if [ -z "$number" ]; then
  kill "$server" 2>/dev/null || true
  echo "with-display.sh: the virtual display did not start" >&2
  exit 1
fi
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

export DISPLAY=":$number"
status=0
"$@" || status=$?
exit "$status"
