# The quality presets on the real game: the hint a software renderer gets at
# start, F9 through full, auto and fast and back, "quality" in config.txt
# applied by F4, --quality fast on the command line, and a mistyped one.
source "$(dirname "$0")/lib/driver.bash" "$@"

echo "-- start: full, and the hint of a faster picture on a renderer without a GPU"
start_game
settle
expect_line '^Software renderer \(llvmpipe.*\): F9 or --quality auto gives a faster picture$'
expect_no_line '^Quality: ' "the default picture announced a preset"
screenshot "$WORK/full.png"

echo "-- F9: auto, fast, full again"
press F9
wait_for_line "Quality: auto (full picture, down to 35 % scale while frames are late)"
press F9
wait_for_line "Quality: fast (35 % scale, no multisampling, 512 shadow maps)"
settle
screenshot "$WORK/fast.png"
# A third of the width and height, no smoothing: the same room, a softer picture.
expect_pictures_alike "$WORK/full.png" "$WORK/fast.png" 0.08 "the fast picture is not the same view"
expect_pictures_differ "$WORK/full.png" "$WORK/fast.png" 0.002 "F9 did not change the picture"
press F9
wait_for_line "Quality: full (100 % scale, 4x multisampling, 2048 shadow maps)"
settle
screenshot "$WORK/full_again.png"
expect_pictures_alike "$WORK/full.png" "$WORK/full_again.png" 0.01 "full after F9 is not the first picture"

echo "-- the help screen names F9"
press F1
settle
screenshot "$WORK/help.png"
# The last row of the second column of controls, along the top of the window.
expect_regions_differ "$WORK/full_again.png" "$WORK/help.png" 400x30+560+110 0.05 "no F9 line in the block of controls"
press F1

echo "-- config.txt: quality = fast, applied by F4; a word it does not know is said"
printf 'quality = fast\n' > "$WORK/config.txt"
press F4
for _ in $(seq 300); do [ "$(grep -c '^Quality: fast ' "$LOG")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c '^Quality: fast ' "$LOG")" -ge 2 ] || fail "F4 did not apply quality = fast"
printf 'quality = fastest\n' > "$WORK/config.txt"
press F4
wait_for_line 'CONFIG FILE: quality "fastest" is not full, auto or fast, line ignored'
assert_running
press Escape
expect_exit 0

echo "-- --quality fast on the command line"
start_game --quality fast
settle
expect_line "^Quality: fast \(35 % scale, no multisampling, 512 shadow maps\)$"
screenshot "$WORK/fast_start.png"
expect_pictures_alike "$WORK/fast.png" "$WORK/fast_start.png" 0.01 "--quality fast is not F9's fast picture"
press Escape
expect_exit 0

echo "-- a mistyped quality is said, and the game plays at full"
start_game --quality fastest
settle
expect_line '^Unknown quality "fastest": choose full, auto or fast$'
assert_running
press Escape
expect_exit 0
echo "PASS"
