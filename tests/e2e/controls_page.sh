# The controls page on the real game, keys only: O, the controls line,
# "open the panel" chosen and bound to F.  config.txt holds the binding and
# "apply at start" (the first change on the screen turns it on); at the
# first station the prompt beside the crosshair names F (read with
# tesseract), F opens the code view and E does nothing; after a restart
# F still opens it.  At the fast picture quality.
source "$(dirname "$0")/lib/driver.bash" "$@"

MIDDLE=1000x560+0+120          # the view without the hint line along the bottom
SIGN_REGION=330x40+505+380      # the sign beside the crosshair: text from x 518, baseline 408 from the top
SIGN_COLOUR="#FFD959"           # the prompts' colour
LOOK_SPEED=30

look() { hold_exactly "$1" "$(awk -v a="$2" -v s="$LOOK_SPEED" 'BEGIN { printf "%.3f", a / s }')"; }

# The sign's text, read by tesseract (its colour black on white, enlarged).
read_sign() {   # <picture>
  convert "$1" -crop "$SIGN_REGION" +repage -fuzz 15% -fill black -opaque "$SIGN_COLOUR" -fuzz 0 \
    -fill white +opaque black -resize 300% -bordercolor white -border 20 "$1.ocr.png"
  tesseract "$1.ocr.png" - --psm 7 2>/dev/null | tr -s ' ' | head -n 1
}

# From the start to the first station's panel, keys only (as the keyboard
# test walks): 45 degrees left, S into the hall's south-east corner, then
# 34.3 left and 25.2 up look at the point the panel's key wants.
to_the_panel() {
  settle
  look Left 45
  hold s 3.5
  settle
  look Left 34.3
  look Up 25.2
  screenshot "$WORK/$1_station.png"
}

# Waits until config.txt holds a line.
wait_for_config() {
  for _ in $(seq 100); do
    grep -qx "$1" "$WORK/config.txt" && return 0
    sleep 0.1
  done
  fail "config.txt has no line '$1': $(cat "$WORK/config.txt")"
}

echo "-- O, the controls page, open the panel bound to F"
printf 'look_speed = %s\n' "$LOOK_SPEED" > "$WORK/config.txt"
start_game --quality fast
wait_for_line "Quality: fast"
settle
n=$(count_lines "Brightness: 0")
press F4; press F7; wait_for_count "Brightness: 0" $((n + 1))
expect_no_line '^CONFIG FILE' "config.txt was not read cleanly"
press o
press Up; press Up      # round from the first line to "controls", above "apply at start"
press Return            # the controls page
press Down 9            # walk forward, back, left, right, on; look left, right, up, down; open the panel
press Return            # waits for the key
press f
wait_for_config "key_open_panel = F"
wait_for_config "apply_at_start = 1"
grep -q "^key_clue_view\|^key_forward" "$WORK/config.txt" && fail "a key other than the panel's was written"
press o
settle

echo "-- at the first station the prompt names F; E does nothing there, F opens the code view"
to_the_panel bound
text=$(read_sign "$WORK/bound_station.png")
echo "   the sign reads: $text"
case "$text" in *F*open*panel*) ;; *) fail "the prompt does not name F (read: $text)" ;; esac
case "$text" in *E*open*) fail "the prompt still names E (read: $text)" ;; esac
press e; settle
screenshot "$WORK/bound_e.png"
expect_regions_alike "$WORK/bound_station.png" "$WORK/bound_e.png" "$MIDDLE" 0.02 "E opened the code view"
press f; settle
screenshot "$WORK/bound_code.png"
expect_regions_differ "$WORK/bound_station.png" "$WORK/bound_code.png" "$MIDDLE" 0.05 "F did not open the code view"
press f; settle   # and leaves it
press Escape
expect_exit 0

echo "-- restarted: apply at start reads the binding, F still opens the panel"
start_game --quality fast
wait_for_line "Quality: fast"
settle
expect_no_line '^CONFIG FILE' "config.txt was not read cleanly at start"
to_the_panel restarted
press e; settle
screenshot "$WORK/restarted_e.png"
expect_regions_alike "$WORK/restarted_station.png" "$WORK/restarted_e.png" "$MIDDLE" 0.02 "E opened the code view after the restart"
press f; settle
screenshot "$WORK/restarted_code.png"
expect_regions_differ "$WORK/restarted_station.png" "$WORK/restarted_code.png" "$MIDDLE" 0.05 \
  "F did not open the code view after the restart"
press Escape
expect_exit 0
echo "PASS"
