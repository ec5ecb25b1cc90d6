# The options screen on the real game, keys from outside: O opens it and the
# picture behind stands still and dims; Down to the volume and Left twice
# write "volume = 70" into config.txt with every other byte as it was; O
# closes it and the game goes on where it stood.  Then F9 in full screen
# says its line in the window, read with tesseract.  The first change also
# turned "apply at start" on: the next start applies the file.
source "$(dirname "$0")/lib/driver.bash" "$@"

VIEW_REGION=700x500+250+50      # the middle of the start view, clear of the fireworks and the notices
DIM_REGION=200x500+790+50       # right of the options screen's text and plates
NOTICE_COLOUR="#F2F2F2"         # the notices' text

# The player's settings file, with a comment, another key and Windows line ends.
printf '# my settings\r\nwindow_width = 1000\r\nwindow_height = 800\r\nfps = 60\r\nvolume = 80\r\nmouse_sensitivity = 100\r\n' \
  > "$WORK/config.txt"
# The first change on the screen also turns "apply at start" on.
EXPECTED=$(printf '# my settings\r\nwindow_width = 1000\r\nwindow_height = 800\r\nfps = 60\r\nvolume = 70\r\nmouse_sensitivity = 100\r\napply_at_start = 1\r\n' | od -c)

# The notice's text in a region, read by tesseract (black on white, enlarged).
read_notice() {   # <picture> <region>
  convert "$1" -crop "$2" +repage -fuzz 12% -fill white +opaque "$NOTICE_COLOUR" -fuzz 0 -fill black +opaque white \
    -resize 300% -bordercolor white -border 20 "$1.ocr.png"
  tesseract "$1.ocr.png" - --psm 7 2>/dev/null | tr -s ' ' | head -n 1
}

NUBO_NOTICES=1 start_game
settle
sleep 3   # the start-up hint and settle's notice are gone; the first shells burst
screenshot "$WORK/before.png"
before_level=$(mean_level "$WORK/before.png" "$DIM_REGION")

echo "-- O opens the options screen: the picture dims and stands still"
press o
wait_for_still open
open_level=$(mean_level "$WORK/open_b.png" "$DIM_REGION")
echo "   mean level right of the lines: $before_level before, $open_level with the screen open"
awk -v a="$before_level" -v b="$open_level" 'BEGIN { exit !(b < a * 0.8) }' || fail "the picture behind is not dimmed"

echo "-- Down to the volume, Left twice: config.txt holds volume = 70 and apply_at_start = 1, the rest as it was"
press Down
press Left 2
for _ in $(seq 100); do
  grep -q "volume = 70" "$WORK/config.txt" && break
  sleep 0.1
done
[ "$(od -c < "$WORK/config.txt")" = "$EXPECTED" ] || { od -c "$WORK/config.txt"; fail "config.txt is not the old file with volume = 70"; }
[ -e "$WORK/config.txt.tmp" ] && fail "the temporary file was left behind"
wait_for_still changed
[ "$(compare -metric AE "$WORK/open_b.png" "$WORK/changed_b.png" null: 2>&1)" != 0 ] ||
  fail "the screen did not show the change"
# Keys meant for the game do nothing behind the screen.
press 1; press F1; press F3
sleep 1
screenshot "$WORK/keys_behind.png"
[ "$(compare -metric AE "$WORK/changed_b.png" "$WORK/keys_behind.png" null: 2>&1)" = 0 ] ||
  fail "a key changed the picture behind the options screen"

echo "-- O closes it: the game goes on where it stood"
press o
settle
screenshot "$WORK/after.png"
expect_regions_alike "$WORK/before.png" "$WORK/after.png" "$VIEW_REGION" 0.03 "the view moved while the screen was open"
fireworks_moved "$WORK/after.png" "the fireworks did not go on after the screen closed"
expect_no_line "Options|OPTIONS" "the options screen printed a line"

echo "-- F9 in full screen shows its line in the window"
press F11
wait_for_geometry 1280x1024+0+0
wait_for_line "framebuffer size 1280*1024"
settle
sleep 2.5   # settle's notice is gone
expect_no_line "^Quality:" "the game applied config.txt at start without apply_at_start"
# Pictures one after another from just before F9 until three seconds after
# the game took the key, past the notice's two seconds from its first frame
# (a picture of the whole screen takes a good part of a second on a loaded
# machine, and so may a frame), then the reading of each.
( try=0
  while [ ! -e "$WORK/f9_stop" ] && [ "$try" -lt 60 ]; do
    try=$((try + 1)); import -window "$WID" "$WORK/f9_$try.png" 2>/dev/null
  done ) &
shots=$!
sleep 0.3
press F9
wait_for_line "Quality: auto"
sleep 3
touch "$WORK/f9_stop"
wait "$shots"
text=""
for try in $(seq 60); do
  [ -e "$WORK/f9_$try.png" ] || break
  text=$(read_notice "$WORK/f9_$try.png" "1280x60+0+890")
  echo "   read: $text"
  case "$text" in *Quality*auto*) break ;; esac
done
case "$text" in *Quality*auto*) ;; *) fail "F9's line is not in the window (read: $text)" ;; esac

echo "-- quality fast, \"apply at start\" (on since the first change) off and on: the next start applies the file"
press o
press Right            # the first line, quality: auto -> fast
wait_for_line "Quality: fast"
press Up; press Right  # round to the last line, "apply at start": off
for _ in $(seq 100); do
  grep -q "apply_at_start = 0" "$WORK/config.txt" && break
  sleep 0.1
done
grep -q "apply_at_start = 0" "$WORK/config.txt" || fail "apply at start could not be turned off"
press Right            # and on again
for _ in $(seq 100); do
  grep -q "apply_at_start = 1" "$WORK/config.txt" && break
  sleep 0.1
done
grep -q "apply_at_start = 1" "$WORK/config.txt" || fail "apply_at_start = 1 was not written"
grep -q "quality = fast" "$WORK/config.txt" || fail "quality = fast was not written"
written=$(od -c < "$WORK/config.txt")
press o
press Escape
expect_exit 0
NUBO_NOTICES=1 start_game
wait_for_line "Quality: fast" 60
[ "$(od -c < "$WORK/config.txt")" = "$written" ] || fail "starting the game changed config.txt"
press Escape
expect_exit 0
echo "PASS"
