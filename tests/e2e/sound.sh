# Sound as a player hears it.  OpenAL Soft writes what the game plays to a
# wave file instead of a device (its "wave" output, chosen by ALSOFT_DRIVERS
# and the file named in the configuration ALSOFT_CONF gives); the script
# marks where in that file each thing happens by the file's size at that
# moment, and measures the parts with sox.  Levels are RMS, 0..1 of full
# scale, per channel (left 1, right 2).
#
#   standing still 6 s (and 70 frames), the fireworks to the left: both
#     channels below 0.02 (-34 dBFS: the room tone and the far fireworks);
#     above 400 Hz, where
#     the room tone is not, the left above 0.0005 and 3 times the right
#   a wrong code at station 0: its low tone's band (80-400 Hz) at least 3
#     times that of standing still
#   the right code at station 0: the chord's band (500-1700 Hz) at least 5
#     times that of standing still and 3 times that of the wrong code's tone
#   the obstacles it moves (portcullis, door leaves), to the right of the
#     eye once it is back in the corner: their rumble's band (80-400 Hz)
#     0.3 to 1.5 s after the game took Enter, on the right at least 3 times standing still
#     and 5 times the left
#   walking (W, S, W, 1 s each): above 0.03 and twice standing still
# And with no device at all: one console line, and the game plays on; a
# missing or damaged sound file: one line naming it, and the others play.
source "$(dirname "$0")/lib/driver.bash" "$@"

OUT="$WORK/heard.wav"
RATE=44100

echo "-- no audio device: one line says the game plays silently; a missing sound is named"
: > "$WORK/nothing.conf"   # the wave output without a file cannot open
export ALSOFT_DRIVERS=wave ALSOFT_CONF="$WORK/nothing.conf"
rm "$WORK/sounds/step.wav"
start_game
wait_for_line "AUDIO: no audio device could be opened; the game plays silently"
settle
hold w 1
settle
expect_line "^AUDIO: sounds/step.wav could not be read \(cannot open\); that sound stays silent$"
[ "$(grep -c "AUDIO" "$LOG")" -eq 2 ] || fail "other audio lines than the two expected"
press Escape
expect_exit 0
[ "$(tail -n 1 "$LOG")" = "PHYSX Removed." ] || fail "last line is not 'PHYSX Removed.'"

echo "-- the game's output written to a file (the fanfare damaged: the rest plays)"
reset_work
head -c 30000 "$ASSETS/sounds/fanfare.wav" > "$WORK/sounds/fanfare.wav"
cat > "$WORK/wave.conf" <<CONF
[general]
drivers = wave
channels = stereo
sample-type = int16
frequency = $RATE
hrtf = false
stereo-mode = speakers
[wave]
file = $OUT
CONF
export ALSOFT_CONF="$WORK/wave.conf"
start_game
settle
for _ in $(seq 100); do [ -s "$OUT" ] && break; sleep 0.1; done
[ -s "$OUT" ] || fail "the game wrote no sound file"
expect_line "^AUDIO: sounds/fanfare.wav could not be read \(data cut off\); that sound stays silent$"
[ "$(grep -c "AUDIO" "$LOG")" -eq 1 ] || fail "other audio lines than the damaged fanfare's"

# Waits until the game has handled the keys sent so far: F7 at brightness 0
# answers from the same event poll or a later one.  The parts measured after
# a key start from there, so a slow frame on a loaded machine does not move
# the sound out of its part.
handled() {
  local n
  n=$(count_lines "Brightness: 0")
  xdotool key F7
  wait_for_count "Brightness: 0" $((n + 1))
}

# The frame (sample pair) the writer is at: its header is 68 bytes, a frame
# 4.  Its writes go through a buffer of a few kilobytes (about 25 ms).
mark() { echo $(( ($(stat -c %s "$OUT") - 68) / 4 )); }

echo "-- standing still, the fireworks to the left"
# From the start (-23, 12, 3) the launchers (x -50..-60, z -45..-55) are
# 29 degrees left of north; 60.6 degrees to the right puts them at 90.
turn 1212 0
sleep 1
# At least 6 s and 70 frames: the fireworks advance at most 100 ms a frame,
# so a slow machine gives them 6 s of their own time too, in which each of
# the three launchers fires and bursts at least once.
STAND0=$(mark); started=$SECONDS; frames=0
while [ $frames -lt 70 ] || [ $((SECONDS - started)) -lt 6 ]; do settle; frames=$((frames + 2)); done
STAND1=$(mark)

echo "-- station 0: a wrong code, then the right one"
# As tests/e2e/station.sh goes: yaw -45, D into the hall's south-east
# corner, then look back at the panel and take its code view.
turn -312 0
hold d 3
settle
turn -2486 -504
press e; settle
press 1; press 2; press 3; press 4; settle
sleep 0.5
WRONG0=$(mark); press Return; handled; sleep 0.4; WRONG1=$(mark)
settle
press 4; press 7; press 2; press 8; settle
sleep 0.5
RIGHT0=$(mark); press Return; handled; sleep 0.3; RUMBLE0=$(mark); sleep 0.5; RIGHT1=$(mark)
sleep 0.7; RUMBLE1=$(mark)
sleep 1   # the obstacles' rumble dies away

echo "-- walking"
WALK0=$(mark)
xdotool keydown w; sleep 1; xdotool keyup w
xdotool keydown s; sleep 1; xdotool keyup s
xdotool keydown w; sleep 1; xdotool keyup w
WALK1=$(mark)
settle
press Escape
expect_exit 0

# level <from> <to> <channel> [sox effect...]: RMS of the part.
level() {
  local from=$1 to=$2 channel=$3; shift 3
  sox "$OUT" -n trim "${from}s" "$((to - from))s" remix "$channel" "$@" stat 2>&1 |
    awk '/RMS +amplitude/ { print $3 }'
}
check() { awk "BEGIN { exit !($1) }" || fail "$2 ($1)"; }

STAND_L=$(level "$STAND0" "$STAND1" 1); STAND_R=$(level "$STAND0" "$STAND1" 2)
STAND_HI_L=$(level "$STAND0" "$STAND1" 1 sinc 400); STAND_HI_R=$(level "$STAND0" "$STAND1" 2 sinc 400)
STAND_LOW=$(level "$STAND0" "$STAND1" 1 sinc 80-400)
WRONG_LOW=$(level "$WRONG0" "$WRONG1" 1 sinc 80-400)
STAND_BAND=$(level "$STAND0" "$STAND1" 1 sinc 500-1700)
WRONG_BAND=$(level "$WRONG0" "$WRONG1" 1 sinc 500-1700)
RIGHT_BAND=$(level "$RIGHT0" "$RIGHT1" 1 sinc 500-1700)
RUMBLE_L=$(level "$RUMBLE0" "$RUMBLE1" 1 sinc 80-400); RUMBLE_R=$(level "$RUMBLE0" "$RUMBLE1" 2 sinc 80-400)
WALK_L=$(level "$WALK0" "$WALK1" 1)
echo "standing L $STAND_L R $STAND_R, above 400 Hz L $STAND_HI_L R $STAND_HI_R; 80-400 Hz: standing $STAND_LOW, wrong $WRONG_LOW;" \
     "500-1700 Hz: standing $STAND_BAND, wrong $WRONG_BAND, right $RIGHT_BAND;" \
     "rumble L $RUMBLE_L R $RUMBLE_R; walking $WALK_L"

check "$STAND_L < 0.02 && $STAND_R < 0.02" "standing still is not quiet"
check "$STAND_HI_L > 0.0005 && $STAND_HI_L > 3 * $STAND_HI_R" "the fireworks to the left are not louder on the left"
check "$WRONG_LOW > 3 * $STAND_LOW" "no low tone after the wrong code"
check "$RIGHT_BAND > 5 * $STAND_BAND && $RIGHT_BAND > 3 * $WRONG_BAND" "no chord after the right code"
check "$RUMBLE_R > 3 * $STAND_LOW && $RUMBLE_R > 5 * $RUMBLE_L" "no rumble from the obstacles to the right"
check "$WALK_L > 0.03 && $WALK_L > 2 * $STAND_L" "no footsteps while walking"
echo "PASS"
