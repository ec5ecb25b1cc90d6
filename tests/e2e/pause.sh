# Pausing on the real game: the focus moved to another X window (xmessage)
# stops time (two pictures a second apart are the same although fireworks
# are in view), shows "PAUSED" and leaves the CPU idle; the focus back, or a
# click in the window, goes on without turning the eye.
source "$(dirname "$0")/lib/driver.bash" "$@"

STILL_REGION=800x700+200+0      # the rest of the view, above the frame-rate lines
PAUSED_REGION=400x100+300+330   # "PAUSED" in the middle of the 1000 x 800 window
CPU_SECONDS=3
CPU_BOUND_PERCENT=5             # of one core, while paused

OTHER_PID=""
trap '[ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null; cleanup' EXIT

# Another window to give the focus to, beside the game's.
open_other_window() {
  xmessage -geometry +1010+850 "another window" > /dev/null 2>&1 &
  OTHER_PID=$!
  OTHER=$(xdotool search --sync --onlyvisible --name "^xmessage$" 2>/dev/null | head -n 1)
  [ -n "$OTHER" ] || fail "xmessage showed no window"
}

# CPU time of the game in clock ticks (user + system).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }

start_game
settle
sleep 5   # the first shells burst
screenshot "$WORK/before.png"
fireworks_moved "$WORK/before.png" "the fireworks do not move in the start view"

echo "-- the focus goes to another window: time stops"
open_other_window
xdotool windowfocus --sync "$OTHER"
wait_for_still paused
expect_regions_differ "$WORK/before.png" "$WORK/paused_b.png" "$PAUSED_REGION" 0.05 "no PAUSED line"
ticks=$(cpu_ticks); sleep "$CPU_SECONDS"; ticks=$(( $(cpu_ticks) - ticks ))
percent=$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" -v s="$CPU_SECONDS" 'BEGIN { printf "%.1f", 100 * t / hz / s }')
echo "   CPU while paused: $percent % of a core over ${CPU_SECONDS} s (bound $CPU_BOUND_PERCENT %)"
awk -v p="$percent" -v b="$CPU_BOUND_PERCENT" 'BEGIN { exit !(p <= b) }' || fail "the paused game used $percent % of a core"
# The free cursor wanders over the game's window: nothing turns, nothing is drawn.
xdotool mousemove --sync 100 100 mousemove --sync 900 700 mousemove --sync 20 780
sleep 1
screenshot "$WORK/paused_moved.png"
[ "$(compare -metric AE "$WORK/paused_b.png" "$WORK/paused_moved.png" null: 2>&1)" = 0 ] ||
  fail "moving the free cursor changed the paused picture"

echo "-- the focus comes back: time goes on, the eye where it was"
xdotool windowfocus --sync "$WID"
settle
xdotool mousemove_relative --sync 1 0   # the first cursor event after the capture
settle
screenshot "$WORK/resumed.png"
expect_regions_alike "$WORK/before.png" "$WORK/resumed.png" "$STILL_REGION" 0.01 "the eye turned over the pause"
fireworks_moved "$WORK/resumed.png" "the fireworks stay still after the focus came back"
expect_regions_differ "$WORK/paused_b.png" "$WORK/resumed.png" "$PAUSED_REGION" 0.05 "PAUSED stays after the pause"

echo "-- paused again, a click in the window goes on"
xdotool windowfocus --sync "$OTHER"
wait_for_still clicked
xdotool mousemove --sync 500 400 click 1
settle   # the keys reach the game again: the click gave it the focus
screenshot "$WORK/clicked.png"
expect_regions_alike "$WORK/before.png" "$WORK/clicked.png" "$STILL_REGION" 0.01 "the eye turned over the second pause"
fireworks_moved "$WORK/clicked.png" "the fireworks stay still after the click"

press Escape
expect_exit 0
echo "PASS"
