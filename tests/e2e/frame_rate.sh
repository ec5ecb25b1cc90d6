# The measured-rate line under the frame-rate cap on the real game agrees
# within 20 % with the frames counted from outside over the same seconds:
# nubo_count_frames counts the window's buffer swaps through the X server's
# DAMAGE extension, and tesseract reads the line off the screen (an enlarged
# crop of its green text) in a picture every half second; the medians of
# the two are compared.  Two rates: as fast as the machine goes in a
# small window at the fast quality, and a cap of 5 frames a second.
source "$(dirname "$0")/lib/driver.bash" "$@"
COUNT_FRAMES=$(dirname "$CLOSE_WINDOW")/nubo_count_frames
[ -x "$COUNT_FRAMES" ] || fail "no $COUNT_FRAMES"

COUNT_SECONDS=7
# The line at the bottom left of the 640 x 480 window: "44 fps, 22 ms",
# with a margin on either side (not above: the "60 FPS" line there would
# make two lines of it).
LINE_REGION=260x28+10+452
MIN_READINGS=4       # pictures that must read as a whole line

# The line's colour, (0.5, 0.8, 0.2), and its edges blended half with what
# lies behind, stand out from every wall and colour band of the level: more
# green than blue and than red, more red than blue.
# Reads "N fps, M ms" off a picture and prints "N M" when the two agree with
# each other (M, the median interval, within a factor of two of 1000 / N):
# a digit lost or doubled by the reader makes them disagree.  The reader can
# lose a digit at one enlargement (in one run the 9 of "49" at 600 %, in six
# pictures of nine), so a picture that does not read as such a line is read
# again at two other enlargements; it prints nothing for a picture that
# never does.
read_rate() {
  local text scale reading tried=()
  for scale in 600 450 800; do
    convert "$1" -crop "$LINE_REGION" +repage -channel RGB -fx '(g - b > 0.3 && r - b > 0.12 && g - r > 0.12) ? 0 : 1' \
      -colorspace Gray -filter Catrom -resize "$scale%" -bordercolor white -border 30 "$1.ocr.png"
    text=$(tesseract "$1.ocr.png" - --psm 7 -c tessedit_char_whitelist='0123456789fpsm,. ' 2>/dev/null | head -n 1)
    tried+=("$text")
    reading=$(echo "$text" |
      sed -n 's/^ *\([0-9][0-9]*\)[.,]\{0,1\} *fps *[,.]\{0,1\} *\([0-9][0-9]*\(\.[0-9]\)\{0,1\}\) *ms *$/\1 \2/p' |
      awk '$1 > 0 && $1 * $2 >= 500 && $1 * $2 <= 2000 { print $1 " " $2 }')
    if [ -n "$reading" ]; then
      echo "$reading"
      return
    fi
  done
  local IFS='/'
  echo "${tried[*]}" > "$1.txt"
}

# Median of the numbers given.
median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Counts the frames for COUNT_SECONDS while taking a picture about every
# half second from the second one on to the end of the count (each picture
# shows the rate of a whole second within the count, and the pictures slow
# the game alike over all of it), then compares the median of the rates
# read off the pictures with the median of the frames counted in each whole
# second: the same measure over the same seconds, so that a machine whose
# speed swings from second to second moves both alike.  A picture the reader
# gets wrong is left out, not counted against the game; too few good
# readings fail.
check_rate() {
  local name=$1 counted readings=() unread=() i=0 n reading on_screen seconds
  "$COUNT_FRAMES" "$WID" "$COUNT_SECONDS" > "$WORK/$name.count" &
  local counter=$!
  sleep 1
  while kill -0 "$counter" 2>/dev/null; do
    i=$((i + 1))
    screenshot "$WORK/${name}_$i.png"
    sleep 0.4
  done
  wait "$counter" || fail "the frame counter failed"
  seconds=$(sed -n 's/^each second: *//p' "$WORK/$name.count")
  [ -n "$seconds" ] || fail "$name: the counter saw no whole second of frames"
  # shellcheck disable=SC2086
  counted=$(median $seconds)
  n=$i
  for i in $(seq "$n"); do
    reading=$(read_rate "$WORK/${name}_$i.png")
    if [ -n "$reading" ]; then readings+=("${reading%% *}"); else unread+=("'$(cat "$WORK/${name}_$i.png.txt")'"); fi
  done
  [ "${#unread[@]}" -eq 0 ] || echo "   $name: not read as a whole line: ${unread[*]}"
  echo "   $name: counted from outside $(head -n 1 "$WORK/$name.count"), each second $seconds (median $counted);" \
       "on the screen ${readings[*]:-nothing} (${#readings[@]} of $n pictures read as a whole line)"
  [ "${#readings[@]}" -ge "$MIN_READINGS" ] ||
    fail "$name: only ${#readings[@]} of $n pictures showed a readable 'N fps, M ms' line"
  on_screen=$(median "${readings[@]}")
  echo "   $name: median on the screen $on_screen, counted $counted"
  awk -v m="$on_screen" -v c="$counted" 'BEGIN { exit !(c > 0 && m >= 0.8 * c && m <= 1.2 * c) }' ||
    fail "$name: the line says $on_screen frames a second, $counted were counted"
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
