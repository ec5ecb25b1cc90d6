# Broken shader files: the game prints what went wrong and keeps running.
source "$(dirname "$0")/lib/driver.bash" "$@"

echo "-- a missing file, a syntax error and a program that cannot link"
rm "$WORK/text_fs.txt"
printf '#version 440 core\nout vec4 c;\nvoid main() { c = vec4(1.0) }\n' > "$WORK/brightness_fs.txt"
printf '#version 440 core\nin vec3 neverWritten;\nout vec4 c;\nvoid main() { c = vec4(neverWritten, 1.0); }\n' \
  > "$WORK/depth_fs.txt"
start_game
wait_for_line "PhysX setup complete."
settle   # frames drawn: every program was built (or failed) before the first
assert_running
grep -q "^SHADER FILE ERROR::COULD NOT READ FILE$" "$LOG" || fail "no file error for text_fs.txt"
grep -q "^SHADER_COMPILATION_ERROR: FRAGMENT$" "$LOG" || fail "no compile error for brightness_fs.txt"
[ "$(grep -c '^LINKING_ERROR PROGRAM: [0-9]*$' "$LOG")" -ge 3 ] || fail "expected link errors for three programs"
press F6
wait_for_line "Brightness: 0.01"
press Escape
expect_exit 0

echo "PASS"
