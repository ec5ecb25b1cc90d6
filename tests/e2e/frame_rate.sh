# The measured-rate line under the frame-rate cap on the real game agrees
# within 20 % with the frames counted from outside over the same seconds:
# nubo_count_frames counts the window's buffer swaps through the X server's
# DAMAGE extension, and tesseract reads the line off the screen (an enlarged
# crop of its green text).  Two rates: as fast as the machine goes in a
# small window at the fast quality, and a cap of 5 frames a second.
source "$(dirname "$0")/lib/driver.bash" "$@"
COUNT_FRAMES=$(dirname "$CLOSE_WINDOW")/nubo_count_frames
[ -x "$COUNT_FRAMES" ] || fail "no $COUNT_FRAMES"

COUNT_SECONDS=7
# The line at the bottom left of the 640 x 480 window: "44 fps, 22 ms".
LINE_REGION=220x28+15+452

# Reads "N fps, M ms" off a picture; prints N, or nothing.
read_rate() {
  convert "$1" -crop "$LINE_REGION" +repage -channel RGB -fx '(g - b > 0.2 && g - r > 0.08) ? 0 : 1' \
    -colorspace Gray -resize 400% -bordercolor white -border 20 "$1.ocr.png"
  tesseract "$1.ocr.png" - --psm 7 -c tessedit_char_whitelist='0123456789fpsm,. ' 2>/dev/null |
    sed -n 's/^ *\([0-9][0-9]*\) *fps.*/\1/p' | head -n 1
}

# Counts the frames for COUNT_SECONDS while taking a picture about every
# second from the second one on, then compares the rate read off each
# picture (each the rate of a whole second within the count) with the count.
check_rate() {
  local name=$1 counted readings=() i rate sum=0 mean
  "$COUNT_FRAMES" "$WID" "$COUNT_SECONDS" > "$WORK/$name.count" &
  local counter=$!
  sleep 2
  for i in 1 2 3 4; do screenshot "$WORK/${name}_$i.png"; sleep 1; done
  wait "$counter" || fail "the frame counter failed"
  counted=$(sed -n 's/.*, \([0-9.]*\) per second$/\1/p' "$WORK/$name.count")
  for i in 1 2 3 4; do
    rate=$(read_rate "$WORK/${name}_$i.png")
    [ -n "$rate" ] || fail "$name: no rate could be read off picture $i"
    readings+=("$rate")
    sum=$((sum + rate))
  done
  mean=$(awk -v s="$sum" 'BEGIN { printf "%.2f", s / 4 }')
  echo "   $name: counted from outside $(cat "$WORK/$name.count"); on the screen ${readings[*]} (mean $mean)"
  awk -v m="$mean" -v c="$counted" 'BEGIN { exit !(c > 0 && m >= 0.8 * c && m <= 1.2 * c) }' ||
    fail "$name: the line says $mean frames a second, $counted were counted"
}

printf 'window_width = 640\nwindow_height = 480\nquality = fast\n' > "$WORK/config.txt"
start_game
settle
press F4
wait_for_geometry 640x480
wait_for_line "framebuffer size 640*480"
settle
sleep 2   # a whole second measured at the new size

echo "-- as fast as it goes, under the cap of 60"
check_rate fast

echo "-- a cap of 5 frames a second"
printf 'fps = 5\n' > "$WORK/config.txt"
press F4
settle
sleep 2
check_rate capped

press Escape
expect_exit 0
echo "PASS"
