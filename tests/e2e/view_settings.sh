# The mouse and view settings of config.txt on the real game, applied by F4:
# mouse_sensitivity = 200 turns the view twice as far as 100 for the same
# mouse motion, invert_mouse = 1 looks down where 0 looks up, field_of_view
# = 70 widens the view (its middle is the 55-degree picture) and the wheel
# zooms from it and back to it.
source "$(dirname "$0")/lib/driver.bash" "$@"

# The view right of the fireworks (they stay at the left edge or leave it
# in these turns) and above the frame-rate lines.
VIEW_REGION=850x740+150+0

# Writes config.txt and applies it with F4 (the F7 after it says it was handled).
apply_settings() {
  printf '%b' "$1" > "$WORK/config.txt"
  local n
  n=$(count_lines "Brightness: 0")
  press F4; press F7; wait_for_count "Brightness: 0" $((n + 1))
  expect_no_line '^CONFIG FILE' "config.txt was not read cleanly"
}

start_game
settle
# The first cursor event of a run only tells the game where the cursor is.
xdotool mousemove_relative --sync 1 0
settle
screenshot "$WORK/base.png"

echo "-- mouse_sensitivity: 200 turns twice as far as 100"
turn 100 0; screenshot "$WORK/turn100.png"
turn 100 0; screenshot "$WORK/turn200.png"
turn -200 0
apply_settings 'mouse_sensitivity = 200\n'
turn 100 0; screenshot "$WORK/sensitive100.png"
expect_regions_alike "$WORK/turn200.png" "$WORK/sensitive100.png" "$VIEW_REGION" 0.01 \
  "100 pixels at 200 % did not turn as far as 200 pixels at 100 %"
expect_regions_differ "$WORK/turn100.png" "$WORK/sensitive100.png" "$VIEW_REGION" 0.05 \
  "100 pixels at 200 % turned as far as at 100 %"
turn -100 0
settle
screenshot "$WORK/back.png"
expect_regions_alike "$WORK/base.png" "$WORK/back.png" "$VIEW_REGION" 0.01 "turning back did not give the start view"

echo "-- invert_mouse: 1 looks down where 0 looks up"
apply_settings 'mouse_sensitivity = 100\ninvert_mouse = 0\n'
turn 0 -100; screenshot "$WORK/forward0.png"   # the mouse pushed forward
turn 0 200; screenshot "$WORK/back0.png"       # and pulled back as far
turn 0 -100
apply_settings 'invert_mouse = 1\n'
turn 0 -100; screenshot "$WORK/forward1.png"
expect_regions_differ "$WORK/base.png" "$WORK/forward1.png" "$VIEW_REGION" 0.05 "the inverted mouse did not turn"
expect_regions_alike "$WORK/back0.png" "$WORK/forward1.png" "$VIEW_REGION" 0.01 \
  "the mouse pushed forward with invert_mouse = 1 did not look down"
expect_regions_differ "$WORK/forward0.png" "$WORK/forward1.png" "$VIEW_REGION" 0.05 \
  "the mouse pushed forward looks up with invert_mouse = 1"
turn 0 100

echo "-- field_of_view = 70 widens the view; the wheel zooms from it and back"
apply_settings 'invert_mouse = 0\nfield_of_view = 70\n'
settle
screenshot "$WORK/fov70.png"
expect_regions_differ "$WORK/base.png" "$WORK/fov70.png" "$VIEW_REGION" 0.05 "field_of_view = 70 changed nothing"
# The 55-degree view is the middle tan(27.5)/tan(35) = 0.7435 of the 70-degree one.
convert "$WORK/fov70.png" -crop 743x595+128+103 +repage -resize '1000x800!' "$WORK/fov70_middle.png"
d_middle=$(picture_difference "$WORK/base.png" "$WORK/fov70_middle.png")
d_whole=$(picture_difference "$WORK/base.png" "$WORK/fov70.png")
echo "   the 55-degree view against the middle of the 70-degree view: $d_middle (whole pictures: $d_whole)"
expect_regions_alike "$WORK/base.png" "$WORK/fov70_middle.png" 500x400+250+150 0.05 \
  "the middle of the 70-degree view is not the 55-degree view"
for _ in 1 2 3 4 5; do xdotool click 4; done   # wheel up: zoom in
settle
screenshot "$WORK/zoomed.png"
expect_regions_differ "$WORK/fov70.png" "$WORK/zoomed.png" "$VIEW_REGION" 0.05 "the wheel did not zoom"
for _ in $(seq 10); do xdotool click 5; done   # wheel down: back out, no further than 70
settle
screenshot "$WORK/unzoomed.png"
expect_regions_alike "$WORK/fov70.png" "$WORK/unzoomed.png" "$VIEW_REGION" 0.01 "the wheel did not return to 70 degrees"

press Escape
expect_exit 0
echo "PASS"
