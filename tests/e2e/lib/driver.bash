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
  # NUBO_E2E_KEEP=<folder> keeps the pictures of a failed run for a look.
  if [ -n "${NUBO_E2E_KEEP:-}" ]; then mkdir -p "$NUBO_E2E_KEEP"; cp "$WORK"/*.png "$NUBO_E2E_KEEP"/ 2>/dev/null; fi
  echo "---- game console ----"
  cat "$LOG" 2>/dev/null | cut -c1-300 | tail -n 60
  exit 1
}

# Starts the game in the work folder (its arguments go to the game) and
# waits for its window.  The two-second notices at the bottom of the window
# are off (NUBO_NOTICES=0) unless the script sets NUBO_NOTICES=1: pictures
# compared seconds apart, after settle's F7, would differ by one.  A loaded
# virtual display now and then refuses a connection for a moment; such a
# start is tried again.
start_game() {
  for attempt in 1 2 3; do
    : > "$LOG"
    (cd "$WORK" && NUBO_NOTICES=${NUBO_NOTICES:-0} exec stdbuf -oL -eL "$NUBO" "$@" > "$LOG" 2>&1) &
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

# Holds a key down for about the given seconds, and for at least one
# rendered frame on either side of them: the game reads held keys at the
# start of a frame, and a frame may take longer than the hold on a loaded
# machine.  F7 answers as in settle, so the brightness must be 0.
hold() {
  local n
  xdotool keydown "$1"
  n=$(count_lines "Brightness: 0"); xdotool key F7; wait_for_count "Brightness: 0" $((n + 1))
  sleep "$2"
  n=$(count_lines "Brightness: 0"); xdotool key F7; wait_for_count "Brightness: 0" $((n + 1))
  xdotool keyup "$1"
}

# Puts a fresh copy of the assets in the work folder (after a case that
# removed or damaged files).
reset_work() {
  find "$WORK" -mindepth 1 -maxdepth 1 ! -name console.log -exec rm -rf {} +
  cp -r "$ASSETS"/. "$WORK"/
}

# Waits until the console holds at least n lines that are exactly the text.
wait_for_count() {
  local text=$1 n=$2 seconds=${3:-60}
  for _ in $(seq $((seconds * 10))); do
    [ "$(count_lines "$text")" -ge "$n" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for '$text' x$n"
    sleep 0.1
  done
  fail "fewer than $n console lines '$text' within ${seconds}s"
}

# Waits until every event sent so far has been handled and a frame drawn
# after them is on the screen.  F7 at brightness 0 changes nothing but
# prints "Brightness: 0" from the event poll that ends a rendered frame: the
# first such line says the earlier events are handled, the second that the
# frame after them was drawn and swapped.  Needs the brightness at 0.
settle() {
  local n
  n=$(count_lines "Brightness: 0")
  xdotool key F7
  wait_for_count "Brightness: 0" $((n + 1))
  xdotool key F7
  wait_for_count "Brightness: 0" $((n + 2))
}

# Turns the view by dx, dy pixels of mouse motion (0.05 degrees each; dy < 0
# looks up).  The game keeps the pointer in its window and puts it back in
# the middle at each event poll, so the motion goes in steps, each handled
# before the next.
turn() {
  local dx=$1 dy=$2 n i sx sy ax=${1#-} ay=${2#-} before
  n=$(( ax / 300 + 1 ))
  [ $(( ay / 250 + 1 )) -gt "$n" ] && n=$(( ay / 250 + 1 ))
  for i in $(seq "$n"); do
    sx=$(( dx * i / n - dx * (i - 1) / n ))
    sy=$(( dy * i / n - dy * (i - 1) / n ))
    xdotool mousemove_relative --sync -- "$sx" "$sy"
    before=$(count_lines "Brightness: 0")
    xdotool key F7
    wait_for_count "Brightness: 0" $((before + 1))
  done
  # One more: the frame after the last step is on the screen.
  before=$(count_lines "Brightness: 0")
  xdotool key F7
  wait_for_count "Brightness: 0" $((before + 1))
}

# Copies a part of a picture: crop <picture> <WxH+X+Y> <output>.
crop() { convert "$1" -crop "$2" +repage "$3" || fail "could not crop $1"; }

# Region versions of the picture checks: <a> <b> <WxH+X+Y> <limit> <message>.
expect_regions_differ() {
  crop "$1" "$3" "$WORK/region_a.png"; crop "$2" "$3" "$WORK/region_b.png"
  expect_pictures_differ "$WORK/region_a.png" "$WORK/region_b.png" "$4" "$5"
}
expect_regions_alike() {
  crop "$1" "$3" "$WORK/region_a.png"; crop "$2" "$3" "$WORK/region_b.png"
  expect_pictures_alike "$WORK/region_a.png" "$WORK/region_b.png" "$4" "$5"
}

# Mean brightness (0..1) of a region of a picture: mean_level <picture> <WxH+X+Y>.
mean_level() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }

# Fails unless the console has a line matching the extended regular expression.
expect_line() { grep -qE -- "$1" "$LOG" || fail "${2:-no console line matching '$1'}"; }
# Fails if the console has a line matching it.
expect_no_line() { grep -qE -- "$1" "$LOG" && fail "${2:-a console line matched '$1'}"; return 0; }

# Waits until two pictures of the game a second apart are the same (the game
# stood still), at most 30 s: the frame under way when time stopped ends
# first.  wait_for_still <name>: the still picture is $WORK/<name>_b.png.
wait_for_still() {
  local i
  screenshot "$WORK/$1_a.png"
  for i in $(seq 30); do
    sleep 1
    screenshot "$WORK/$1_b.png"
    [ "$(compare -metric AE "$WORK/$1_a.png" "$WORK/$1_b.png" null: 2>&1)" = 0 ] && return 0
    mv "$WORK/$1_b.png" "$WORK/$1_a.png"
  done
  fail "$1: the picture kept changing"
}

# The three fireworks at the left edge of the start view (a 1000 x 800 window).
FIREWORKS_REGION=150x300+0+80

# Fails unless the fireworks move after picture <a>: at least 10 pixels of
# their region changed by more than 2 % in a later picture, taken a second
# apart, up to 8 of them (a loaded machine may draw no frame in a second, and
# the launcher's dice may leave the sky empty for a moment).
# fireworks_moved <a> <message>
fireworks_moved() {
  local n i
  crop "$1" "$FIREWORKS_REGION" "$WORK/fireworks_a.png"
  for i in $(seq 8); do
    sleep 1
    screenshot "$WORK/fireworks_later.png"
    crop "$WORK/fireworks_later.png" "$FIREWORKS_REGION" "$WORK/fireworks_b.png"
    n=$(compare -metric AE -fuzz 2% "$WORK/fireworks_a.png" "$WORK/fireworks_b.png" null: 2>&1)
    [ "${n%%.*}" -ge 10 ] 2>/dev/null && return 0
  done
  fail "$2 ($n pixels changed)"
}

# Holds a key down for the given seconds, the game left to run on its own
# in between (no F7 waits inside the hold): the look keys turn the view by
# the time they are held, to within a frame at either end.  One xdotool
# process presses, waits and releases, so that starting a second one on a
# loaded machine does not lengthen the hold.  The game has handled
# everything before, and drawn a frame after, the hold.
hold_exactly() {
  settle
  xdotool keydown "$1" sleep "$2" keyup "$1"
  settle
}

# Waits until the region of two pictures of the game a second apart differ
# by at most the given RMSE (the eye stands still), at most 30 s.
# wait_until_still <name> <WxH+X+Y> <limit>: the picture is $WORK/<name>.png.
wait_until_still() {
  local i d
  settle; screenshot "$WORK/$1.png"
  for i in $(seq 30); do
    sleep 1
    settle; screenshot "$WORK/$1_next.png"
    crop "$WORK/$1.png" "$2" "$WORK/region_a.png"; crop "$WORK/$1_next.png" "$2" "$WORK/region_b.png"
    d=$(picture_difference "$WORK/region_a.png" "$WORK/region_b.png")
    mv "$WORK/$1_next.png" "$WORK/$1.png"
    awk -v d="$d" -v max="$3" 'BEGIN { exit !(d + 0 <= max) }' && return 0
  done
  fail "$1: the picture kept changing (difference $d)"
}
