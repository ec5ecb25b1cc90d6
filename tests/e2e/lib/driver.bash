# Drives the real game binary on the current X display, as a player would:
# key presses and mouse motion through XTEST, the console read from a log.
# Sourced by the tests/e2e/*.sh scripts; they are called as
#   script <nubo binary> <assets folder> <close-window tool>

set -u
NUBO=$(readlink -f "$1")
ASSETS=$(readlink -f "$2")
CLOSE_WINDOW=$(readlink -f "$3")

# Every run plays in its own copy of the assets, so tests may change
# config.txt or remove files without touching the checkout.
WORK=$(mktemp -d /tmp/nubo-e2e-XXXXXX)
cp -r "$ASSETS"/. "$WORK"/
LOG="$WORK/console.log"
GAME_PID=""
WID=""

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -9 "$GAME_PID"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- game console ----"
  cat "$LOG" 2>/dev/null | cut -c1-300 | tail -n 60
  exit 1
}

# Starts the game in the work folder and waits for its window.  A loaded
# virtual display now and then refuses a connection for a moment; such a
# start is tried again.
start_game() {
  for attempt in 1 2 3; do
    : > "$LOG"
    (cd "$WORK" && exec stdbuf -oL -eL "$NUBO" > "$LOG" 2>&1) &
    GAME_PID=$!
    WID=""
    for _ in $(seq 600); do
      WID=$(xdotool search --onlyvisible --name '^Nubo$' 2>/dev/null | head -n 1)
      [ -n "$WID" ] && break
      kill -0 "$GAME_PID" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$WID" ] && break
    grep -q "Failed to open display" "$LOG" || break
    wait "$GAME_PID" 2>/dev/null
  done
  [ -n "$WID" ] || fail "no window titled Nubo appeared"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  wait_for_line "Loading assets..." 60
}

# Presses a key n times (default once).
press() {
  local key=$1 n=${2:-1}
  for _ in $(seq "$n"); do xdotool key --delay 30 "$key"; done
}

# Waits until the console holds a line containing the text.
wait_for_line() {
  local text=$1 seconds=${2:-30}
  for _ in $(seq $((seconds * 10))); do
    grep -qF -- "$text" "$LOG" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for '$text'"
    sleep 0.1
  done
  fail "no console line with '$text' within ${seconds}s"
}

count_lines() { grep -cxF -- "$1" "$LOG" || true; }

# Prints "WIDTHxHEIGHT+X+Y" of the game window.
geometry() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# Waits until the window has the geometry given (any position with "WxH").
wait_for_geometry() {
  local want=$1 got=""
  for _ in $(seq 100); do
    got=$(geometry)
    case "$got" in "$want"|"$want"+*) return 0 ;; esac
    sleep 0.1
  done
  fail "window geometry is $got, expected $want"
}

assert_running() { kill -0 "$GAME_PID" 2>/dev/null || fail "the game is not running"; }

# Waits for the game to end and checks its exit code.
expect_exit() {
  local want=$1 rc=0
  for _ in $(seq 600); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
  wait "$GAME_PID" || rc=$?
  GAME_PID=""
  [ "$rc" -eq "$want" ] || fail "exit code $rc, expected $want"
}

# Saves the game window's picture as a PNG.
screenshot() { import -window "$WID" "$1" 2>/dev/null || fail "could not take a screenshot"; }

# Prints how different two pictures are: RMSE in 0..1 over the whole window.
picture_difference() {
  compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

# Fails unless the two pictures differ by at least the given RMSE.
expect_pictures_differ() {
  local d
  d=$(picture_difference "$1" "$2")
  awk -v d="$d" -v min="$3" 'BEGIN { exit !(d + 0 >= min) }' || fail "$4 (difference $d < $3)"
}

# Fails unless the two pictures differ by at most the given RMSE.
expect_pictures_alike() {
  local d
  d=$(picture_difference "$1" "$2")
  awk -v d="$d" -v max="$3" 'BEGIN { exit !(d + 0 <= max) }' || fail "$4 (difference $d > $3)"
}

# Holds a key down for the given seconds.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
