# Shared by the install and package tests: the installed game started by its
# launcher, as a player starts it, from a folder holding none of its files.
# Sourced after tests/e2e/lib/driver.bash, whose NUBO is the launcher.

# Console lines that say a file of the game was missing or unreadable.
MISSING_FILE_LINES='FILE ERROR|ERROR::ASSIMP|Texture failed to load|ERROR::FREETYPE|LEVEL ERROR::MISSING|^AUDIO: .* could not be read|SHADER_COMPILATION_ERROR|LINKING_ERROR'

# One checksum of a folder's tree: every path, its type, mode, size and link
# target, and every file's content.
tree_sum() {
  (cd "$1" && find . -printf '%p %y %m %s %l\n' | LC_ALL=C sort &&
     find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) | sha256sum | cut -d' ' -f1
}

# Starts the launcher (its arguments go to the game) and checks the first
# frames: the level and every file read without a missing-file line, a
# picture drawn in the window.
start_installed() {
  start_game "$@"
  settle
  expect_no_line "$MISSING_FILE_LINES" "a file of the installed game was not found or not read"
  screenshot "$WORK/first.png"
  local spread
  spread=$(convert "$WORK/first.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s + 0 > 0.03) }' || fail "the first frame is a flat picture (spread $spread)"
}

# Writes a settings file into the player's folder, presses F4 and waits for
# the window to take the size it names.
# apply_settings <settings folder> <width> <height>
apply_settings() {
  printf 'window_width = %s\nwindow_height = %s\nfps = 30\n' "$2" "$3" > "$1/config.txt"
  press F4
  wait_for_geometry "$2x$3+200+200"
  expect_no_line "CONFIG FILE ERROR" "F4 did not read the settings file in $1"
}

# Ends the game with Escape, as a player does.
quit_installed() {
  press Escape
  expect_exit 0
  [ "$(tail -n 1 "$LOG")" = "PHYSX Removed." ] || fail "last line is not 'PHYSX Removed.'"
}
