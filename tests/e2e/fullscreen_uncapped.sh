# Full screen after the settings file removed the frame cap (a negative
# fps): F11 takes the window to the screen and back, and each time the
# picture is laid out for the window it is in.
source "$(dirname "$0")/lib/driver.bash" "$@"

# The frame-rate line sits 25 pixels from the left and bottom edges (the
# measured rate under it changes from second to second and is left out).
fps_region() { echo "160x26+10+$(($1 - 50))"; }   # fps_region <picture height>

start_game
settle
screenshot "$WORK/capped.png"

echo "-- F4 with fps = -5: no cap, the frame-rate line says -5 FPS, the window stays"
printf 'fps = -5\n' > "$WORK/config.txt"
press F4; settle
wait_for_geometry 1000x800
screenshot "$WORK/uncapped.png"
crop "$WORK/uncapped.png" "$(fps_region 800)" "$WORK/uncapped_fps.png"
expect_regions_differ "$WORK/capped.png" "$WORK/uncapped.png" "$(fps_region 800)" 0.03 \
  "the frame-rate line does not show the new setting"

# Takes and checks a picture of the 1280 x 1024 window: its size, and the
# frame-rate line in its bottom-left corner as in the 1000 x 800 window.
check_screen_sized() {
  screenshot "$WORK/$1.png"
  [ "$(identify -format '%wx%h' "$WORK/$1.png")" = 1280x1024 ] || fail "$1: the picture is not 1280 x 1024"
  crop "$WORK/$1.png" "$(fps_region 1024)" "$WORK/$1_fps.png"
  expect_pictures_alike "$WORK/uncapped_fps.png" "$WORK/$1_fps.png" 0.03 \
    "$1: the frame-rate line is not in the bottom-left corner"
}

echo "-- F11: full screen on the 1280 x 1024 screen"
press F11
wait_for_geometry 1280x1024+0+0
wait_for_line "framebuffer size 1280*1024"
settle
check_screen_sized full

echo "-- F11 again: a window at (150, 200) of the screen's size"
press F11
wait_for_geometry 1280x1024+150+200
# Part of it is off the screen: moved to the corner it can be seen whole.
xdotool windowmove "$WID" 0 0
wait_for_geometry 1280x1024+0+0
settle
check_screen_sized back
expect_no_line "Invalid refresh rate" "the window library refused the frame rate"

echo "-- the same pictures as in a 1280 x 1024 window set by the settings file"
printf 'window_width = 1280\nwindow_height = 1024\nfps = -5\n' > "$WORK/config.txt"
press F4
wait_for_geometry 1280x1024+200+200
xdotool windowmove "$WID" 0 0
wait_for_geometry 1280x1024+0+0
settle
screenshot "$WORK/reference.png"
expect_pictures_alike "$WORK/reference.png" "$WORK/full.png" 0.02 "the full-screen picture is laid out differently"
expect_pictures_alike "$WORK/reference.png" "$WORK/back.png" 0.02 "the windowed picture is laid out differently"

echo "-- Escape"
press Escape
expect_exit 0
echo "PASS"
