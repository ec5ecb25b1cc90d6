# The whole level as a player plays it, start to banner, at the fast picture
# quality: walking the route from station to station with W and the mouse,
# opening each clue view with C, and at every station a wrong code first (a
# red sign answers it, the view stays and the station stays due), then the
# right one (a green sign, the view closes, the next station is due).  H at
# station 2, three times: its three hints in turn, on screen and on the
# console.  NUBO_E2E_SHOTS=<folder> keeps the pictures of the run.
source "$(dirname "$0")/lib/driver.bash" "$@"

CODES=(4728 6 8316 250 35 9 527)
# Each station's first hint (the console line of H when it is due).
FIRST_HINTS=(
  "Go to the panel on the south wall of the start hall."
  "Go east through the passage into the room with the lamps."
  "Go south into the long gallery; the panel is on its south wall."
  "Go east past the crates; the panel is on the south wall."
  "Go through the great doors and east to the room with the dice."
  "Go into the room past the lowered barrier south of the long hall."
  "Go north into the hall of the three sealed booths."
)
STATION2_HINTS=(
  "Go south into the long gallery; the panel is on its south wall."
  "Look east at the crates with the eye and press C; find the chart."
  "Read each symbol of the far board as its digit on the chart."
)
TYPED_REGION=400x110+480+190  # where the typed digits and Enter's sign show (from x 500, baseline 267)
MIDDLE=1000x560+0+120         # the view without the hint line along the bottom
# The same, above and below the row of the sign beside the crosshair: the
# prompt that shows before a clue view is gone after it (the next clue is
# elsewhere), and on a bright wall its plate alone weighs 0.04.
ABOVE_SIGN=1000x260+0+120
BELOW_SIGN=1000x255+0+425
HINT_REGION=1000x40+0+715     # the hint line: baseline 60 from the bottom

keep_shots() {
  if [ -n "${NUBO_E2E_SHOTS:-}" ]; then mkdir -p "$NUBO_E2E_SHOTS"; cp "$WORK"/*.png "$NUBO_E2E_SHOTS"/ 2>/dev/null; fi
}

# Where the eye stands (x, z) and how it looks, in mouse pixels of 0.05
# degrees from the start (yaw -90, pitch 0).
X=-23; Z=3
YAW_PX=0; PITCH_PX=0

# Turns the view to yaw, pitch (degrees) by mouse motion.
look() {
  local want_yaw want_pitch dx dy
  want_yaw=$(awk -v y="$1" 'BEGIN { v = (y + 90) * 20; printf "%d", (v < 0 ? v - 0.5 : v + 0.5) }')
  want_pitch=$(awk -v p="$2" 'BEGIN { v = p * 20; printf "%d", (v < 0 ? v - 0.5 : v + 0.5) }')
  # The shorter way round.
  dx=$(( ((want_yaw - YAW_PX) % 7200 + 10800) % 7200 - 3600 ))
  dy=$(( -(want_pitch - PITCH_PX) ))
  turn "$dx" "$dy"
  YAW_PX=$(( YAW_PX + dx )); PITCH_PX=$want_pitch
}

# Looks at the point (x, y, z) from the eye (height 12).
look_at() {
  look $(awk -v x="$X" -v z="$Z" -v tx="$1" -v ty="$2" -v tz="$3" 'BEGIN {
    dx = tx - x; dz = tz - z; dy = ty - 12; pi = atan2(0, -1)
    printf "%.3f %.3f", atan2(dz, dx) * 180 / pi, atan2(dy, sqrt(dx * dx + dz * dz)) * 180 / pi }')
}

# Walks straight to each (x, z) in turn: faces it level, holds W for the
# distance at 12 units a second.  The key goes down and up without waiting
# for the game in between, so the walk is as long as the hold within a
# frame or so.
walk() {
  while [ $# -ge 2 ]; do
    local tx=$1 tz=$2
    shift 2
    face "$tx" "$tz"
    xdotool keydown w
    sleep "$(awk -v x="$X" -v z="$Z" -v tx="$tx" -v tz="$tz" 'BEGIN { printf "%.3f", sqrt((tx - x) ^ 2 + (tz - z) ^ 2) / 12 }')"
    xdotool keyup w
    settle
    X=$tx; Z=$tz
  done
}

# Walks toward (x, z) until a wall stops the capsule there: a longer hold,
# so the place is known whatever the frames took.
walk_into() {
  face "$1" "$2"
  hold w "$(awk -v x="$X" -v z="$Z" -v tx="$1" -v tz="$2" 'BEGIN { printf "%.3f", sqrt((tx - x) ^ 2 + (tz - z) ^ 2) / 12 + 0.6 }')"
  settle
  X=$1; Z=$2
}

face() {
  look $(awk -v x="$X" -v z="$Z" -v tx="$1" -v tz="$2" 'BEGIN { printf "%.3f 0", atan2(tz - z, tx - x) * 180 / atan2(0, -1) }')
}

# H: the console's next line is "Hint n/3: text".
expect_hint() {
  local n=$1 text=$2 before
  before=$(grep -c '^Hint ' "$LOG")
  press h
  wait_for_count_prefix "$((before + 1))"
  [ "$(grep '^Hint ' "$LOG" | tail -n 1)" = "Hint $n/3: $text" ] ||
    fail "H printed '$(grep '^Hint ' "$LOG" | tail -n 1)', expected 'Hint $n/3: $text'"
}
wait_for_count_prefix() {
  for _ in $(seq 300); do
    [ "$(grep -c '^Hint ' "$LOG")" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "no hint line on the console"
}

# Takes a clue view from here, looking at its point (x, y, z); C again
# comes back.
clue() {
  local name=$1
  look_at "$2" "$3" "$4"; settle
  screenshot "$WORK/${name}_before.png"
  press c; settle
  screenshot "$WORK/$name.png"
  expect_regions_differ "$WORK/${name}_before.png" "$WORK/$name.png" "$MIDDLE" 0.05 "C did not open the $name view"
  press c; settle
  screenshot "$WORK/${name}_back.png"
  expect_regions_alike "$WORK/${name}_before.png" "$WORK/${name}_back.png" "$ABOVE_SIGN" 0.03 "C did not leave the $name view"
  expect_regions_alike "$WORK/${name}_before.png" "$WORK/${name}_back.png" "$BELOW_SIGN" 0.03 "C did not leave the $name view"
}

# Station k from here: its code view seen from the eye, a wrong code, then
# the right one.
station() {
  local k=$1 code=${CODES[$1]} wrong=""
  echo "-- station $k"
  look_at "$2" "$3" "$4"; settle
  screenshot "$WORK/stand$k.png"
  press e; settle
  screenshot "$WORK/code$k.png"
  expect_regions_differ "$WORK/stand$k.png" "$WORK/code$k.png" "$MIDDLE" 0.05 "E did not open station $k's code view"
  for ((i = 0; i < ${#code}; i++)); do wrong+=$(( (${code:i:1} + 1) % 10 )); done
  for ((i = 0; i < ${#wrong}; i++)); do press "${wrong:i:1}"; done
  press Return; settle
  screenshot "$WORK/wrong$k.png"
  expect_regions_differ "$WORK/code$k.png" "$WORK/wrong$k.png" "$TYPED_REGION" 0.03 "station $k: the wrong code $wrong showed no sign"
  sleep 1.5; settle
  screenshot "$WORK/wrong${k}_after.png"
  expect_regions_alike "$WORK/code$k.png" "$WORK/wrong${k}_after.png" "$MIDDLE" 0.02 \
    "station $k: after the wrong code the view is not the code view as before"
  for ((i = 0; i < ${#code}; i++)); do press "${code:i:1}"; done
  settle
  screenshot "$WORK/typed$k.png"
  press Return; settle
  screenshot "$WORK/right$k.png"
  expect_regions_differ "$WORK/stand$k.png" "$WORK/right$k.png" "$TYPED_REGION" 0.03 "station $k: the right code showed no sign"
  sleep 1.5; settle
  screenshot "$WORK/solved$k.png"
  # The eye is back where it stood (what the station moved away may show
  # through the view now), and H tells the station is no longer due.
  expect_regions_differ "$WORK/code$k.png" "$WORK/solved$k.png" "$MIDDLE" 0.05 "station $k: the code view stayed"
  # (The last one's banner covers the middle of the view.)
  [ "$k" -eq 6 ] ||
    expect_regions_alike "$WORK/stand$k.png" "$WORK/solved$k.png" "$MIDDLE" 0.1 "station $k: Enter did not give the eye back"
}

start_game --quality fast
wait_for_line "Quality: fast"
settle

echo "-- station 0 is due"
expect_hint 1 "${FIRST_HINTS[0]}"
# Facing north-east, D walks south-east from the start straight into the
# hall's south-east corner, which stops the capsule however long it walks.
look -45 0
hold d 3
X=-7.1; Z=18.9
clue vault -3.09 15.38 10.68
station 0 -14 15.3 17.6
# Solved: the next one is due (H starts again at its first hint).
expect_hint 1 "${FIRST_HINTS[1]}"

# Through the passage into room C, up to its east wall.
walk -7.1 -8
walk_into 11.87 -8
look -60 30; settle; screenshot "$WORK/lamps_north.png"
look 160 30; settle; screenshot "$WORK/lamps_south.png"
station 1 7.8 15.5 -4.8

# Out through the door of room C, against the legend on the gallery's south wall.
walk 11 -8
walk_into 11 5.9
walk 6 5.9
look_at 10 14 20; settle; screenshot "$WORK/legend.png"
walk_into 6 18.87
walk 20 18.87

echo "-- H at station 2, three times: its three hints in turn (and so station 1 is solved)"
sleep 6.5; settle  # the last hint has gone
screenshot "$WORK/hint0.png"
for n in 1 2 3; do
  expect_hint "$n" "${STATION2_HINTS[n - 1]}"
  settle
  screenshot "$WORK/hint$n.png"
  expect_regions_differ "$WORK/hint$((n - 1)).png" "$WORK/hint$n.png" "$HINT_REGION" 0.03 "hint $n does not show on the screen"
  # Read again on a new picture (the hint stays for seconds) when the reader
  # misses it, twice at most.
  for try in 1 2 3; do
    [ "$try" -gt 1 ] && screenshot "$WORK/hint$n.png"
    convert "$WORK/hint$n.png" -crop "$HINT_REGION" +repage -resize 300% -negate "$WORK/hint${n}_line.png"
    text=$(tesseract "$WORK/hint${n}_line.png" - 2>/dev/null | tr -s ' \n' ' ')
    echo "   read on the screen: $text"
    # The reader loses the thin slash of "n/3" now and then, or takes it
    # for a 7; the console line above has the whole text.
    echo "$text" | grep -qE "Hint $n.{0,3}3" && break
    [ "$try" -lt 3 ] || fail "the screen does not show 'Hint $n/3' ($text)"
  done
done

clue board 111.72 15.3 13.92
station 2 24 13.8 16
expect_hint 1 "${FIRST_HINTS[3]}"

# Along the gallery, past where the crates stood, up to the clock.
walk 20 14 58 14
look_at 71.97 16 14; settle; screenshot "$WORK/clock.png"
walk_into 70.87 14
station 3 64.8 15.5 16
expect_hint 1 "${FIRST_HINTS[4]}"

# Through the great doors, along the long hall into room 4.
walk 65 14
walk_into 65 -8.9
walk 95 -3 104 6
look_at 106 6 14.5; settle; screenshot "$WORK/dice.png"
station 4 109.23 12.5 8.63
expect_hint 1 "${FIRST_HINTS[5]}"

# Over the lowered barrier into room 5, up to its south wall.
walk 95 -3 79 1
walk_into 79 18.87
station 5 82.59 12.4 15.49
expect_hint 1 "${FIRST_HINTS[6]}"

# The north hall: the three booths' clues in turn, then the panel.
walk 79 1 90 -5 90 -16
clue booth_a 74.97 18.7 -20.7
# Against booth A's east wall, then the hall's west wall: known places
# again before the narrow way to booth B.
walk 90 -25
walk_into 83.1 -25
walk 83.1 -35
walk_into 72.1 -35
# Along the narrow way beside booth B until the hall's north wall stops the
# capsule: a known place however long the frames took.
walk 73.5 -36
walk_into 73.5 -57.5
clue booth_b 77.6 15.7 -52.75
walk 73.5 -38 95 -35
walk_into 119.9 -35
walk 119.9 -41.8
clue booth_c 111.19 15.73 -41.8
walk 119.9 -35
walk_into 72.1 -35
station 6 74.9478 11.873806 -42.572964

echo "-- the banner"
for try in 1 2 3; do
  screenshot "$WORK/banner.png"
  convert "$WORK/banner.png" -crop 1000x140+0+180 +repage -negate "$WORK/banner_line.png"
  text=$(tesseract "$WORK/banner_line.png" - 2>/dev/null | tr -s ' \n' ' ')
  echo "   read on the screen: $text"
  # The reader takes the Y for a V or the O for a Q now and then, over the
  # fireworks behind: the banner's WON is enough (H then says every station
  # is solved).
  echo "$text" | grep -q "WON" && break
  [ "$try" -lt 3 ] || fail "no banner on the screen ($text)"
done
press h
wait_for_line "Every station is solved."
keep_shots
expect_no_line "ERROR" "the game printed an error"

press Escape
expect_exit 0
echo "PASS"
