# Missing and damaged assets, one case at a time, each in a fresh copy of the
# assets: the game prints a clear console line, keeps drawing frames and
# taking keys, and ends normally with Escape.
source "$(dirname "$0")/lib/driver.bash" "$@"

LEVEL_DIR=models/update/NewModel_without_PHYSX
LEVEL=$LEVEL_DIR/namesandtextures.obj
TEXTURE=$LEVEL_DIR/textures/floor_parquet.png

# Runs one case: the game starts in the prepared work folder, draws frames,
# answers keys (F6, F7, and F4 when asked with --f4), prints a line matching
# each expected pattern (extended regular expressions), and ends with exit
# code 0 after "PHYSX Removed.".
# Usage: run_case <name> [--f4] <pattern>...
run_case() {
  local name=$1 expected
  shift
  echo "-- $name"
  start_game
  # Each line comes from the event poll that ends a rendered frame.
  press F6; wait_for_line "Brightness: 0.01"
  press F7; wait_for_count "Brightness: 0" 1
  if [ "$1" = --f4 ]; then
    shift
    press F4; press F7; wait_for_count "Brightness: 0" 2
  fi
  for expected in "$@"; do
    grep -qE -- "$expected" "$LOG" || fail "$name: no console line matching '$expected'"
  done
  press Escape
  expect_exit 0
  [ "$(tail -n 1 "$LOG")" = "PHYSX Removed." ] || fail "$name: last line is not 'PHYSX Removed.'"
  reset_work
}

echo "== every shader file missing"
# The seven programs fail independently, so each round takes one file from
# every program at once; after three rounds every file has been missing.
# Each program missing a file says so once.
rounds=(
  "brightness_vs basicShader_vs depth_vs omni_depth_vs ps_update_vs partRender_vs text_vs"
  "brightness_fs basicShader_fs depth_fs omni_depth_fs ps_update_fs partRender_fs text_fs"
  "omni_depth_gs ps_update_gs partRender_gs"
)
for round in "${rounds[@]}"; do
  for file in $round; do rm "$WORK/$file.txt"; done
  run_case "missing: $round" "^SHADER FILE ERROR::COULD NOT READ FILE$"
  n=$(count_lines "SHADER FILE ERROR::COULD NOT READ FILE")
  [ "$n" -eq "$(echo $round | wc -w)" ] || fail "$n file error lines for the round '$round'"
done

echo "== other assets missing"
rm "$WORK/$LEVEL"
run_case "the level missing" "^ERROR::ASSIMP:: .*namesandtextures.obj"
rm "$WORK/$TEXTURE"
run_case "a texture missing" "^Texture failed to load: .*floor_parquet.png$"
rm "$WORK/fonts/arial.ttf"
run_case "the font missing" "^ERROR::FREETYPE: Failed to load font$"
rm "$WORK/config.txt"
run_case "the settings file missing" --f4 "^CONFIG FILE ERROR::COULD NOT READ FILE$"

echo "== damaged assets"
head -c 300 "$ASSETS/$TEXTURE" > "$WORK/$TEXTURE"
run_case "a truncated PNG" "^Texture failed to load: .*floor_parquet.png$"
echo "this is not a picture" > "$WORK/$TEXTURE"
run_case "a PNG that is not an image" "^Texture failed to load: .*floor_parquet.png$"
# The header of a real PNG patched to claim 1048576 x 1048576 pixels.
printf '\x00\x10\x00\x00\x00\x10\x00\x00' | dd of="$WORK/$TEXTURE" bs=1 seek=16 conv=notrunc status=none
run_case "a PNG claiming a huge size" "^Texture failed to load: .*floor_parquet.png$"
# Opening a FIFO for reading waits for a writer: start-up must not.
rm "$WORK/$TEXTURE" && mkfifo "$WORK/$TEXTURE"
run_case "a texture that is a FIFO" "^Texture failed to load: .*floor_parquet.png$"
head -c "$(( $(stat -c %s "$ASSETS/$LEVEL") / 2 ))" "$ASSETS/$LEVEL" > "$WORK/$LEVEL"
run_case "the level cut in half" "^(ERROR::ASSIMP:: |LEVEL ERROR::MISSING )"
# The first vertex of the level (the start hall's floor) beyond the float range.
sed -i '0,/^v /s/^v .*/v 1e39 1e39 1e39/' "$WORK/$LEVEL"
run_case "a level vertex with a huge number" "^PHYSICS ERROR::COOKING::vertex 0 is not finite$"
sed -i '0,/^f /s/^f .*/f -99999 -2 -1/' "$WORK/$LEVEL"
run_case "a level face with an index out of range" "^ERROR::ASSIMP:: OBJ: vertex index out of range$"
printf '#version 440 core\nlayout(points) in;\nlayout(points, max_vertices = 1) out;\nvoid main() { EmitVertex( }\n' \
  > "$WORK/ps_update_gs.txt"
run_case "a particle shader with a syntax error" "^SHADER_COMPILATION_ERROR: GEOMETRY$"
printf 'void main() {\n' > "$WORK/basicShader_fs.txt"
run_case "the lighting shader with a syntax error" "^SHADER_COMPILATION_ERROR: FRAGMENT$"
echo "not a font" > "$WORK/fonts/arial.ttf"
run_case "a font that is not a font" "^ERROR::FREETYPE: Failed to load font$"
head -c 5000 /dev/zero | tr '\0' 'x' > "$WORK/config.txt"
run_case "a settings file of one long line" --f4 "^CONFIG FILE: no window_width, window_height or fps line"

echo "== a working folder with nothing in it"
find "$WORK" -mindepth 1 -maxdepth 1 ! -name console.log -exec rm -rf {} +
run_case "an empty working folder" --f4 "^ERROR::ASSIMP:: " "^SHADER FILE ERROR::COULD NOT READ FILE$" \
  "^ERROR::FREETYPE: Failed to load font$" "^CONFIG FILE ERROR::COULD NOT READ FILE$"
echo "PASS"
