# Finding the way on the real game, at the fast picture quality: the sign
# beside the doorway of the start hall; at station 0's panel (from within
# its reach) the crosshair's
# prompt shows and E opens the code view, whose own prompt shows; turned 30
# degrees away there is no prompt and E does nothing; flown (no-clip) to
# station 6's panel before station 5 is solved, the lock sign shows and E
# does nothing.  The prompts are found by their colours beside the
# crosshair and read with tesseract.
#   NUBO_SCREENSHOTS=<folder> keeps the pictures the README shows.
source "$(dirname "$0")/lib/driver.bash" "$@"

# The 1000 x 800 window: the sign beside the crosshair (500, 400) starts
# 18 pixels to its right, its baseline 8 below the middle; a view's sign is
# centred at the bottom, baseline 30 above the lower edge.
BESIDE_REGION=470x44+512+374
BOTTOM_REGION=1000x44+0+744
PROMPT_COLOUR="rgb(255,217,89)"   # 1.0 0.85 0.35
LOCK_COLOUR="rgb(255,115,89)"     # 1.0 0.45 0.35

# Pixels of a colour (within a small fuzz) in a region of a picture.
colour_pixels() {
  convert "$1" -crop "$2" +repage -fuzz 6% -fill black +opaque "$3" -fuzz 0 -fill white +opaque black \
    -colorspace Gray -format '%[fx:round(mean*w*h)]' info:
}

# The text of one colour in a region, read by tesseract (the colour black on
# white, enlarged).
read_sign() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill white +opaque "$3" -fuzz 0 -fill black +opaque white \
    -resize 300% -bordercolor white -border 20 "$1.ocr.png"
  tesseract "$1.ocr.png" - --psm 7 2>/dev/null | tr -s ' ' | head -n 1
}

# The view stands still while a sign is checked: a reading that misses the
# words is tried again on a new picture (twice), so that a letter the reader
# gets wrong does not count against the game.
expect_sign() {   # <picture> <region> <colour> <words> <message>
  local n text try
  n=$(colour_pixels "$1" "$2" "$3")
  [ "$n" -ge 40 ] || fail "$5 (only $n pixels of $3)"
  for try in 1 2 3; do
    [ "$try" -gt 1 ] && screenshot "$1"
    text=$(read_sign "$1" "$2" "$3")
    echo "   read: $text"
    case "$text" in *"$4"*) return 0 ;; esac
  done
  fail "$5 (read '$text', expected '$4')"
}

expect_no_sign() {   # <picture> <region> <colour> <message>
  local n
  n=$(colour_pixels "$1" "$2" "$3")
  [ "$n" -lt 10 ] || fail "$4 ($n pixels of $3)"
}

keep() { [ -n "${NUBO_SCREENSHOTS:-}" ] && mkdir -p "$NUBO_SCREENSHOTS" && cp "$1" "$NUBO_SCREENSHOTS/$2"; return 0; }

start_game --quality fast
settle
# The game's first cursor event only records where the pointer is: spend
# it on one pixel, so that every turn below is counted whole.
turn 1 0

echo "-- the sign beside the passage, seen from the start with the wheel's zoom"
# From the start (-23, 12, 3) facing north (yaw -90): yaw -18.2 and 3 up
# look at the sign on the east wall at (-6, 13, -2.6).
turn 1436 -60
for _ in $(seq 15); do xdotool click 4; done
settle
screenshot "$WORK/junction.png"
keep "$WORK/junction.png" junction_sign.png
for _ in $(seq 15); do xdotool click 5; done
settle
expect_no_sign "$WORK/junction.png" "$BESIDE_REGION" "$PROMPT_COLOUR" "a prompt far from every station"

echo "-- walk into the hall's south-east corner, look at station 0's panel: the prompt"
# Yaw -45: D walks exactly south-east into the corner (-7.1, 18.9), which
# stops the capsule however long the key is held; from there yaw -169.3 and
# pitch 25.2 look at the target of the panel's code view, 7.3 away.
turn -536 60
hold d 3
settle
turn -2486 -504
screenshot "$WORK/panel.png"
expect_sign "$WORK/panel.png" "$BESIDE_REGION" "$PROMPT_COLOUR" "open the panel" "no E prompt at station 0's panel"
keep "$WORK/panel.png" prompt_station0.png

echo "-- turned 30 degrees away: no prompt, and E does nothing"
turn 600 0
screenshot "$WORK/away.png"
expect_no_sign "$WORK/away.png" "$BESIDE_REGION" "$PROMPT_COLOUR" "a prompt while looking 30 degrees away"
press e; settle
screenshot "$WORK/away_e.png"
expect_pictures_alike "$WORK/away.png" "$WORK/away_e.png" 0.02 "E did something looking 30 degrees away"

echo "-- back at the panel: E opens the code view, which says how to type, confirm and leave"
turn -600 0
screenshot "$WORK/panel_again.png"
expect_sign "$WORK/panel_again.png" "$BESIDE_REGION" "$PROMPT_COLOUR" "open the panel" "no prompt back at the panel"
press e; settle
screenshot "$WORK/code.png"
expect_pictures_differ "$WORK/panel_again.png" "$WORK/code.png" 0.08 "E at the prompt did not open the code view"
expect_sign "$WORK/code.png" "$BOTTOM_REGION" "$PROMPT_COLOUR" "confirm" "no typing prompt in the code view"
press e; settle
screenshot "$WORK/left.png"
expect_pictures_alike "$WORK/panel_again.png" "$WORK/left.png" 0.03 "E did not leave the code view"

echo "-- no-clip to station 6's panel (station 5 unsolved): the lock sign, and E does nothing"
# Level the view and face (81, -42.57) from the corner: yaw -34.9, 107.4
# away at 12 units a second; then face west (yaw 180), about 5 units east
# of the code view point (75.95, -42.57), looking at its target.  Any
# flight of 105.5 to 112.8 units ends within reach and looking within the
# rule's 18 degrees: the key is held 8.8 seconds and a little more (the
# frames on either side of the hold), 105.6 units and up to 0.6 s more.
press q
turn 2688 504
hold w 8.8
settle
turn -2902 0
screenshot "$WORK/lock.png"
expect_sign "$WORK/lock.png" "$BESIDE_REGION" "$LOCK_COLOUR" "solve the earlier" "no lock sign at station 6's panel"
keep "$WORK/lock.png" lock_station6.png
press e; settle
screenshot "$WORK/lock_e.png"
expect_pictures_alike "$WORK/lock.png" "$WORK/lock_e.png" 0.02 "E at a locked station did something"
expect_no_line "ERROR" "the game printed an error"

press Escape
expect_exit 0
echo "PASS"
