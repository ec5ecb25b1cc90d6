# The real game binary: window, console lines, hotkeys, the settings file,
# full screen, and both ways of closing.
source "$(dirname "$0")/lib/driver.bash" "$@"

echo "-- without a display the game says why and stops"
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY "$NUBO" > "$LOG" 2>&1) && fail "started without a display"
grep -q "failed to initialize GLFW." "$LOG" || fail "no GLFW failure line"
grep -q "DISPLAY" "$LOG" || fail "the reason (no DISPLAY) was not printed"

echo "-- start: a 1000 x 800 window on a 4.x core context"
start_game
wait_for_geometry 1000x800
grep -qE '^OpenGL 4\.[0-9].*Core Profile.*, GLSL 4\.[0-9]+' "$LOG" || fail "no OpenGL 4.x core version line"
grep -q "PhysX setup complete." "$LOG" || fail "no physics set-up line"

echo "-- brightness: F7 at 0 stays 0, F6 climbs to 0.2 and stays"
press F7
wait_for_line "Brightness: 0"
press F6 25
for _ in $(seq 100); do [ "$(grep -c '^Brightness: ' "$LOG")" -ge 26 ] && break; sleep 0.1; done
values=$(grep '^Brightness: ' "$LOG" | tail -n 25 | cut -d' ' -f2)
expected=$(printf '%s\n' 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08 0.09 0.1 0.11 0.12 0.13 0.14 0.15 \
  0.16 0.17 0.18 0.19 0.2 0.2 0.2 0.2 0.2 0.2)
[ "$values" = "$expected" ] || fail "brightness values were: $(echo $values)"

echo "-- F11: full screen on the 1280 x 1024 screen, and back to a window at (150, 200)"
press F11
wait_for_geometry 1280x1024+0+0
press F11
wait_for_geometry 1280x1024+150+200

echo "-- F4 applies config.txt: 1280 x 720 at (200, 200), 30 fps"
printf 'window_width = 1280\nwindow_height = 720\nfps = 30\n' > "$WORK/config.txt"
press F4
wait_for_line "framebuffer size 1280*720"
wait_for_geometry 1280x720+200+200
grep -q "CONFIG FILE ERROR" "$LOG" && fail "a good settings file printed an error"

echo "-- F4 without config.txt: an error line, and the game runs on"
rm "$WORK/config.txt"
press F4
wait_for_line "CONFIG FILE ERROR::COULD NOT READ FILE"
press F2; press F3; press F8; press F1; press Q; press F3
sleep 1
assert_running
geometry | grep -q '^1280x720' || fail "a missing settings file changed the window"

echo "-- Escape ends the game with exit code 0"
press Escape
expect_exit 0
[ "$(tail -n 1 "$LOG")" = "PHYSX Removed." ] || fail "last line is not 'PHYSX Removed.'"

echo "-- the window's close button ends it the same way"
start_game
sleep 1
"$CLOSE_WINDOW" "$WID"
expect_exit 0
[ "$(tail -n 1 "$LOG")" = "PHYSX Removed." ] || fail "last line is not 'PHYSX Removed.' after closing"

echo "PASS"
