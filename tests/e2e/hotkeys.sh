# Every hotkey of the help screen on the real game, checked on the console
# and in the picture (regions and tolerances, never exact pixels), resizing
# the window, the settings file with bad contents, and no-clip flying.
source "$(dirname "$0")/lib/driver.bash" "$@"

HELP_REGION=700x540+150+200      # the help lines: x from 166, baselines y 229..729 from the top
FPS_REGION=160x26+10+750         # "60 FPS" at (25, 25) from the bottom-left corner, without the measured rate under it

start_game
settle
screenshot "$WORK/base.png"

echo "-- F1 help and F2 frame-rate line, F3 wireframe"
press F1; press F2; settle
screenshot "$WORK/help.png"
expect_regions_differ "$WORK/base.png" "$WORK/help.png" "$HELP_REGION" 0.05 "F1 did not show the help screen"
expect_regions_differ "$WORK/base.png" "$WORK/help.png" "$FPS_REGION" 0.05 "F2 did not hide the frame-rate line"
press F1; press F2; press F3; settle
screenshot "$WORK/wireframe.png"
expect_pictures_differ "$WORK/base.png" "$WORK/wireframe.png" 0.05 "F3 did not draw in wireframe"
press F3; settle
screenshot "$WORK/plain.png"
expect_pictures_alike "$WORK/base.png" "$WORK/plain.png" 0.02 "F1, F2, F3 pressed twice did not give the picture back"

echo "-- F5 rotates the effects back to normal, F8 culls, B reorders the glass"
press F5 5; press F8; settle
effects=$(grep -E 'activated $|^Changed back to normal $' "$LOG")
expected=$(printf '%s\n' "Toonshade activated " "Silhouette detection activated " "Sobel shader activated " \
  "Blur shader activated " "Changed back to normal ")
[ "$effects" = "$expected" ] || fail "F5 messages were: $effects"
screenshot "$WORK/culled.png"
# Culling stops 10 units ahead of the eye, so the far side of the hall goes.
expect_pictures_differ "$WORK/base.png" "$WORK/culled.png" 0.02 "F8 did not cull anything"
press F8; press b; settle
screenshot "$WORK/nobsp.png"
# B only changes the order of the glass panes: a small change, reported.
echo "   B changed the picture by $(picture_difference "$WORK/base.png" "$WORK/nobsp.png")"
press b; settle
screenshot "$WORK/back.png"
expect_pictures_alike "$WORK/base.png" "$WORK/back.png" 0.02 \
  "five F5, two F8 and two B presses did not give the normal picture back"

echo "-- F6 brightens, F7 darkens back"
press F6 10; wait_for_line "Brightness: 0.1"
press F6; wait_for_line "Brightness: 0.11"   # printed after a frame drawn at 0.1
screenshot "$WORK/bright.png"
settle_at=$(count_lines "Brightness: 0")
a=$(mean_level "$WORK/base.png" 1000x700+0+0); b=$(mean_level "$WORK/bright.png" 1000x700+0+0)
awk -v a="$a" -v b="$b" 'BEGIN { exit !(b > a + 0.03) }' || fail "F6 did not brighten the picture ($a -> $b)"
press F7 15; wait_for_count "Brightness: 0" $((settle_at + 1))   # the picture is checked after resizing

echo "-- resizing the window: the frame follows, the frame-rate line stays bottom left"
xdotool windowsize "$WID" 640 480
wait_for_line "framebuffer size 640*480"
wait_for_geometry 640x480
settle
screenshot "$WORK/small.png"
[ "$(identify -format '%wx%h' "$WORK/small.png")" = 640x480 ] || fail "the picture is not 640 x 480"
crop "$WORK/small.png" 160x26+10+430 "$WORK/small_fps.png"
crop "$WORK/base.png" "$FPS_REGION" "$WORK/base_fps.png"
expect_pictures_alike "$WORK/base_fps.png" "$WORK/small_fps.png" 0.08 "the frame-rate line moved after resizing"
xdotool windowsize "$WID" 1000 800
wait_for_line "framebuffer size 1000*800"
settle
screenshot "$WORK/resized_back.png"
expect_pictures_alike "$WORK/base.png" "$WORK/resized_back.png" 0.02 "back at 1000 x 800 the picture differs"

echo "-- F11: full screen and back"
press F11
wait_for_geometry 1280x1024+0+0
wait_for_line "framebuffer size 1280*1024"
settle
screenshot "$WORK/full.png"
[ "$(identify -format '%wx%h' "$WORK/full.png")" = 1280x1024 ] || fail "the full-screen picture is not 1280 x 1024"
press F11
wait_for_geometry 1280x1024+150+200
settle
assert_running

echo "-- F4 with bad settings files: a console line each, the window unchanged"
xdotool windowsize "$WID" 1000 800
wait_for_geometry 1000x800
long_digits=$(head -c 100000 /dev/zero | tr '\0' '9')
long_text=$(head -c 100000 /dev/zero | tr '\0' 'x')
# Binary garbage with NUL bytes, which a shell string cannot hold: "@garbage"
# in the table stands for this file.
{ printf '\001\377\376garbage\000\033[2J\n'; head -c 2048 /dev/zero; printf '\377\376\r\n\000'; } > "$WORK/garbage"
cases=(
  # file contents | console line (extended regular expression) | window after
  "$(printf 'window_width = 1280\nwindow_height = 720\n')|^framebuffer size 1280\*720$|1280x720"
  "@garbage|^CONFIG FILE: no window_width, window_height or fps line, nothing changed$|1280x720"
  "$(printf 'window_width = 99999999999999999999\nwindow_height = 2000000\n')|^CONFIG FILE: window_height [0-9]+ is larger than the screen, using 1024$|1280x1024"
  "$(printf 'window_width = -640\nwindow_height = -480\n')|^CONFIG FILE: window_width -640 is not a size, the window stays as it is$|1280x1024"
  "window_width = $long_digits|^CONFIG FILE: window_width 2147483647 is too large, using 8192$|1280x1024"
  "$long_text fps = 45 $long_text||1280x1024"   # sets 45 fps, quietly
  "$(printf 'window_width = 800\nwindow_height = 600\nfps = 0\n')|^CONFIG FILE: fps 0 is not a frame rate, line ignored$|800x600"
)
for entry in "${cases[@]}"; do
  contents=${entry%%|*}; rest=${entry#*|}; line=${rest%%|*}; size=${rest#*|}
  if [ "$contents" = "@garbage" ]; then cp "$WORK/garbage" "$WORK/config.txt"
  else printf '%s' "$contents" > "$WORK/config.txt"; fi
  lines_before=$(wc -l < "$LOG")
  n=$(count_lines "Brightness: 0")
  press F4; press F7; wait_for_count "Brightness: 0" $((n + 1))   # F4 was handled
  if [ -n "$line" ]; then
    # A resize is reported by the window system a poll or two later.
    for _ in $(seq 300); do
      tail -n +"$((lines_before + 1))" "$LOG" | grep -qE -- "$line" && break
      sleep 0.1
    done
    tail -n +"$((lines_before + 1))" "$LOG" | grep -qE -- "$line" || fail "F4 printed no line matching '$line'"
  fi
  wait_for_geometry "$size"
  assert_running
done
rm "$WORK/config.txt"; press F4; wait_for_line "CONFIG FILE ERROR::COULD NOT READ FILE"
# The long line set 45 fps in passing: the overlay shows 45 instead of 60.
settle
screenshot "$WORK/fps45.png"
crop "$WORK/fps45.png" 160x26+10+550 "$WORK/fps45_line.png"
expect_pictures_differ "$WORK/base_fps.png" "$WORK/fps45_line.png" 0.03 "the long line's fps 45 does not show"

echo "-- Q: no-clip flies through the wall that stops walking"
xdotool windowsize "$WID" 1000 800
wait_for_geometry 1000x800
hold w 2; settle          # walking north stops at the glass screen's plinth or the wall
screenshot "$WORK/blocked.png"
hold w 1; settle
screenshot "$WORK/still_blocked.png"
expect_pictures_alike "$WORK/blocked.png" "$WORK/still_blocked.png" 0.01 "walking went on through a wall"
press q; hold w 2; settle
screenshot "$WORK/flown.png"
# Out in the dark courtyard: the change is real but not large.
expect_pictures_differ "$WORK/blocked.png" "$WORK/flown.png" 0.02 "no-clip did not fly on"
press q; settle
assert_running

echo "-- Escape"
press Escape
expect_exit 0
[ "$(tail -n 1 "$LOG")" = "PHYSX Removed." ] || fail "last line is not 'PHYSX Removed.'"
echo "PASS"
