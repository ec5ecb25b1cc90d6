# The first station as a player solves it: from the start, look at the
# peephole and take its clue view with C, walk into the corner near the
# panel on the south wall, open the code view with E, type a wrong code (a red
# sign answers it), then the right one (4728) and confirm with Enter (a green one).
source "$(dirname "$0")/lib/driver.bash" "$@"

TYPED_REGION=400x110+480+190   # where the typed digits show (from x 500, baseline y 267 from the top)

start_game
settle
screenshot "$WORK/start.png"

echo "-- C toward the peephole: the vault's clue view, and C again comes back"
# From the start (-23, 12, 3) facing north: 111.1 degrees right and 9 up
# point at the clue viewpoint inside the vault.
turn 2222 -180
screenshot "$WORK/peephole.png"
expect_pictures_differ "$WORK/start.png" "$WORK/peephole.png" 0.05 "the mouse did not turn the view"
press c; settle
screenshot "$WORK/clue.png"
expect_pictures_differ "$WORK/peephole.png" "$WORK/clue.png" 0.08 "C did not open the clue view"
turn 400 0   # the view is held: the mouse must not turn it
screenshot "$WORK/clue_held.png"
expect_pictures_alike "$WORK/clue.png" "$WORK/clue_held.png" 0.02 "the mouse turned a held clue view"
press c; settle
screenshot "$WORK/clue_left.png"
expect_pictures_alike "$WORK/peephole.png" "$WORK/clue_left.png" 0.02 "C did not give the view back"

echo "-- E from the start is too far from the panel: nothing happens"
press e; settle
screenshot "$WORK/far_e.png"
expect_pictures_alike "$WORK/peephole.png" "$WORK/far_e.png" 0.02 "E opened a view from too far away"

echo "-- walk into the hall's south-east corner, look back at the panel"
# Yaw -45: D walks exactly south-east, from the start straight into the
# corner (-7.1, 18.9), which stops the capsule however long the key is held.
# The -400 of the held view above counted as cursor motion, not as turning.
turn -1322 0
hold d 3
settle
screenshot "$WORK/corner.png"
expect_pictures_differ "$WORK/peephole.png" "$WORK/corner.png" 0.05 "D did not walk"
# From the corner the panel's code view point is 7.3 away: yaw -169.3 and
# pitch 25.2 look at it.
turn -2486 -324
screenshot "$WORK/station.png"
echo "-- E: the code view; digits show; a wrong code keeps the view"
press e; settle
screenshot "$WORK/code.png"
expect_pictures_differ "$WORK/station.png" "$WORK/code.png" 0.08 "E at the panel did not open the code view"
press 1; press 2; press 3; press 4; settle
screenshot "$WORK/wrong.png"
expect_regions_differ "$WORK/code.png" "$WORK/wrong.png" "$TYPED_REGION" 0.03 "typed digits do not show"
press Return; settle
screenshot "$WORK/wrong_entered.png"
expect_regions_differ "$WORK/code.png" "$WORK/wrong_entered.png" "$TYPED_REGION" 0.03 "a wrong code showed no sign"
# The sign shows for about a second, then the view is as before.
sleep 1.5; settle
screenshot "$WORK/wrong_after.png"
expect_pictures_alike "$WORK/code.png" "$WORK/wrong_after.png" 0.02 \
  "a wrong code left the view or kept the digits or its sign on the screen"

echo "-- the right code and Enter: the view closes and the station is solved"
press 4; press 7; press 2; press 8; settle
screenshot "$WORK/typed.png"
expect_regions_differ "$WORK/code.png" "$WORK/typed.png" "$TYPED_REGION" 0.03 "typed digits do not show"
press Return; settle
screenshot "$WORK/solved_sign.png"
expect_regions_differ "$WORK/station.png" "$WORK/solved_sign.png" "$TYPED_REGION" 0.03 "the right code showed no sign"
sleep 1.5; settle
screenshot "$WORK/solved.png"
expect_pictures_alike "$WORK/station.png" "$WORK/solved.png" 0.03 "Enter did not give the eye back where it stood"
# The next station is far away, so E no longer opens anything here.
press e; settle
screenshot "$WORK/after_e.png"
expect_pictures_alike "$WORK/solved.png" "$WORK/after_e.png" 0.02 "E opened the first station again after it was solved"
expect_no_line "ERROR" "the game printed an error"

press Escape
expect_exit 0
echo "PASS"
