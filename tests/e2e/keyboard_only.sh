# The game played from the keyboard alone, the mouse never moved: the look
# keys (the arrows) turn and tilt the view at look_speed degrees a second
# while held, the walk keys and E, the digits and Enter solve the first
# station; with keypad_digits = 1 the keypad's digits and Enter do it
# instead (without it they type nothing at a panel); and R walks forward
# on its own until a wall stops the capsule, R again ending it.
# At the fast picture quality, so that a frame (and so what a held key's
# time may be off by) is short.
source "$(dirname "$0")/lib/driver.bash" "$@"

TYPED_REGION=400x110+480+190  # where the typed digits and Enter's sign show (from x 500, baseline 267)
MIDDLE=1000x560+0+120         # the view without the hint line along the bottom

# The slowest look speed, for the most exact turns.
LOOK_SPEED=30

# Holds a look key for the time that turns the view by the given degrees
# at the speed: look <Left|Right|Up|Down> <degrees> [speed].
look() {
  hold_exactly "$1" "$(awk -v a="$2" -v s="${3:-$LOOK_SPEED}" 'BEGIN { printf "%.3f", a / s }')"
}

# H: the console's next hint line is "Hint n/3: text".
expect_hint() {
  local before
  before=$(grep -c '^Hint ' "$LOG")
  press h
  for _ in $(seq 300); do
    [ "$(grep -c '^Hint ' "$LOG")" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(grep '^Hint ' "$LOG" | tail -n 1)" = "Hint $1/3: $2" ] ||
    fail "H printed '$(grep '^Hint ' "$LOG" | tail -n 1)', expected 'Hint $1/3: $2'"
}
STATION0_HINT="Go to the panel on the south wall of the start hall."
STATION1_HINT="Go east through the passage into the room with the lamps."

# From the start (-23, 12, 3) looking north (yaw -90, pitch 0) to the first
# station's panel, keys only.  45 degrees left faces north-west, so S walks
# south-east, straight into the hall's south-east corner (-7.1, 18.9),
# which stops the capsule however long the key is held; 34.3 more to the
# left (yaw -169.3) and 25.2 up look from there at the code view's point
# (-14, 15.3, 17.6), 7 units away.
to_the_panel() {
  settle
  screenshot "$WORK/$1_start.png"
  look Left 45
  screenshot "$WORK/$1_turned.png"
  expect_regions_differ "$WORK/$1_start.png" "$WORK/$1_turned.png" "$MIDDLE" 0.05 "the Left key did not turn the view"
  hold s 3.5
  settle
  screenshot "$WORK/$1_corner.png"
  expect_regions_differ "$WORK/$1_turned.png" "$WORK/$1_corner.png" "$MIDDLE" 0.05 "S did not walk"
  look Left 34.3
  look Up 25.2
  screenshot "$WORK/$1_station.png"
  expect_regions_differ "$WORK/$1_corner.png" "$WORK/$1_station.png" "$MIDDLE" 0.05 "the Left and Up keys did not turn the view"
  press e; settle
  screenshot "$WORK/$1_code.png"
  expect_regions_differ "$WORK/$1_station.png" "$WORK/$1_code.png" "$MIDDLE" 0.05 \
    "E did not open the code view: the look keys did not turn to the panel"
}

# The code is typed (with the keys given) and confirmed: a sign answers it,
# then the view closes and the eye is back where it stood, and H tells the
# next station is due.  solved <name> <4> <7> <2> <8> <Enter>
solved() {
  local name=$1
  press "$2"; press "$3"; press "$4"; press "$5"; settle
  screenshot "$WORK/${name}_typed.png"
  expect_regions_differ "$WORK/${name}_code.png" "$WORK/${name}_typed.png" "$TYPED_REGION" 0.03 \
    "$2 $3 $4 $5: the typed digits do not show"
  press "$6"
  # The sign shows for a second: pictures are taken one after another, no
  # waiting on the game, and one of them must show something where the
  # digits were that is neither the typed digits nor the eye's own view.
  local i d1 d2 seen=""
  for i in $(seq 8); do screenshot "$WORK/${name}_sign$i.png"; done
  crop "$WORK/${name}_typed.png" "$TYPED_REGION" "$WORK/typed_region.png"
  crop "$WORK/${name}_station.png" "$TYPED_REGION" "$WORK/station_region.png"
  for i in $(seq 8); do
    crop "$WORK/${name}_sign$i.png" "$TYPED_REGION" "$WORK/sign_region.png"
    d1=$(picture_difference "$WORK/typed_region.png" "$WORK/sign_region.png")
    d2=$(picture_difference "$WORK/station_region.png" "$WORK/sign_region.png")
    awk -v a="$d1" -v b="$d2" 'BEGIN { exit !(a + 0 >= 0.03 && b + 0 >= 0.03) }' && seen=$i && break
  done
  [ -n "$seen" ] || fail "$6: no sign answered the code (last differences $d1 from the digits, $d2 from the view)"
  sleep 1.5; settle
  screenshot "$WORK/${name}_solved.png"
  expect_regions_differ "$WORK/${name}_code.png" "$WORK/${name}_solved.png" "$MIDDLE" 0.05 "$6: the code view stayed"
  expect_regions_alike "$WORK/${name}_station.png" "$WORK/${name}_solved.png" "$MIDDLE" 0.1 "$6: the eye is not back where it stood"
  expect_hint 1 "$STATION1_HINT"
}

# Ends the game with Escape.
quit() {
  expect_no_line "ERROR" "the game printed an error"
  press Escape
  expect_exit 0
}

echo "-- look_speed = $LOOK_SPEED applied with F4"
start_game --quality fast
wait_for_line "Quality: fast"
settle
printf 'look_speed = %s\n' "$LOOK_SPEED" > "$WORK/config.txt"
n=$(count_lines "Brightness: 0")
press F4; press F7; wait_for_count "Brightness: 0" $((n + 1))
expect_no_line '^CONFIG FILE' "config.txt was not read cleanly"
expect_hint 1 "$STATION0_HINT"

echo "-- the arrows and S to the panel, E opens it"
to_the_panel main

echo "-- without keypad_digits the keypad types nothing, its Enter confirms nothing"
press KP_4; press KP_7; press KP_2; press KP_8; settle
screenshot "$WORK/keypad_typed.png"
expect_regions_alike "$WORK/main_code.png" "$WORK/keypad_typed.png" "$TYPED_REGION" 0.01 "the keypad typed digits"
press KP_Enter; settle
screenshot "$WORK/keypad_enter.png"
expect_regions_alike "$WORK/main_code.png" "$WORK/keypad_enter.png" "$MIDDLE" 0.01 "the keypad's Enter answered or closed the view"

echo "-- the main digits and Enter solve the station"
solved main 4 7 2 8 Return
quit

echo "-- keypad_digits = 1 (applied at start): the keypad's digits and Enter solve it"
cp "$ASSETS/config.txt" "$WORK/config.txt"
printf '\nlook_speed = %s\nkeypad_digits = 1\napply_at_start = 1\n' "$LOOK_SPEED" >> "$WORK/config.txt"
start_game --quality fast
wait_for_line "Quality: fast"
settle
expect_no_line '^CONFIG FILE' "config.txt was not read cleanly"
expect_hint 1 "$STATION0_HINT"
to_the_panel keypad
solved keypad KP_4 KP_7 KP_2 KP_8 KP_Enter
quit

echo "-- R walks on its own into the hall's south-east corner and stays there"
printf 'look_speed = 90\n' > "$WORK/config.txt"
start_game --quality fast
wait_for_line "Quality: fast"
settle
press F4; settle
expect_no_line '^CONFIG FILE' "config.txt was not read cleanly"
# 135 degrees right of north: south-east, at the corner 22.5 units away.
look Right 135 90
screenshot "$WORK/auto_start.png"
press r
sleep 0.5; settle
screenshot "$WORK/auto_walking.png"
expect_regions_differ "$WORK/auto_start.png" "$WORK/auto_walking.png" "$MIDDLE" 0.03 "one press of R did not walk"
wait_until_still auto_corner "$MIDDLE" 0.004
sleep 2; settle
screenshot "$WORK/auto_stays.png"
expect_regions_alike "$WORK/auto_corner.png" "$WORK/auto_stays.png" "$MIDDLE" 0.004 "the capsule did not stay at the wall"

echo "-- R again ends the walk: turned west along the hall, the eye stays"
press r
# 135 more to the right: west, along the south wall, 25 units of hall ahead.
look Right 135 90
screenshot "$WORK/auto_west.png"
sleep 1.5; settle
screenshot "$WORK/auto_west_later.png"
expect_regions_alike "$WORK/auto_west.png" "$WORK/auto_west_later.png" "$MIDDLE" 0.004 \
  "the walk went on after the second R"
# Walking from here changes that picture: R once more, and it does.
press r
sleep 0.5; settle
screenshot "$WORK/auto_west_walking.png"
expect_regions_differ "$WORK/auto_west_later.png" "$WORK/auto_west_walking.png" "$MIDDLE" 0.03 "R did not walk west"
press r
quit
echo "PASS"
