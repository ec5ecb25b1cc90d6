# The real game on its level: the view follows the mouse, W walks the eye
# through the physics capsule, and the game ends cleanly.
source "$(dirname "$0")/lib/driver.bash" "$@"

start_game
settle   # the first frames of the level are on the screen
grep -q "ERROR" "$LOG" && fail "start-up printed an error"
screenshot "$WORK/a.png"
sleep 2
screenshot "$WORK/b.png"
expect_pictures_alike "$WORK/a.png" "$WORK/b.png" 0.03 "the view changed while nothing was pressed"

echo "-- the mouse turns the view"
xdotool mousemove_relative --sync 300 0
settle
screenshot "$WORK/turned.png"
expect_pictures_differ "$WORK/b.png" "$WORK/turned.png" 0.05 "moving the mouse did not turn the view"

echo "-- W walks"
hold w 2
settle
screenshot "$WORK/walked.png"
expect_pictures_differ "$WORK/turned.png" "$WORK/walked.png" 0.05 "holding W did not move the eye"

press Escape
expect_exit 0
[ "$(tail -n 1 "$LOG")" = "PHYSX Removed." ] || fail "last line is not 'PHYSX Removed.'"
echo "PASS"
