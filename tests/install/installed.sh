# The installed game: `cmake --install` into a temporary prefix, then the
# launcher PREFIX/bin/nubo started from another folder.  It plays in the
# player's settings folder ($XDG_CONFIG_HOME/nubo, else ~/.config/nubo),
# where config.txt is copied on the first start and read by F4, and nothing
# under the prefix changes.
# Called as: installed.sh <build folder> <close-window tool>
set -u
BUILD=$(readlink -f "$1")
PREFIX=$(mktemp -d /tmp/nubo-prefix-XXXXXX)
HOMES=$(mktemp -d /tmp/nubo-home-XXXXXX)
mkdir "$HOMES/nothing"
cmake --install "$BUILD" --prefix "$PREFIX" > "$HOMES/install.log" 2>&1 ||
  { cat "$HOMES/install.log"; rm -rf "$PREFIX" "$HOMES"; echo "FAIL: cmake --install"; exit 1; }

# The game starts in the driver's work folder: a copy of an empty folder.
source "$(dirname "$0")/../e2e/lib/driver.bash" "$PREFIX/bin/nubo" "$HOMES/nothing" "$2"
source "$(dirname "$0")/lib/installed.bash"
trap 'cleanup; rm -rf "$PREFIX" "$HOMES"' EXIT

echo "-- the layout: launcher, game, its files, menu entry and icons"
for path in bin/nubo libexec/nubo/nubo; do
  [ -x "$PREFIX/$path" ] || fail "$path is missing or not executable"
done
for path in share/nubo/config.txt share/nubo/basicShader_fs.txt share/nubo/fonts/arial.ttf \
            share/nubo/models/update/NewModel_without_PHYSX/namesandtextures.obj share/nubo/sounds/step.wav \
            share/applications/nubo.desktop share/icons/hicolor/{48x48,128x128,256x256}/apps/nubo.png; do
  [ -s "$PREFIX/$path" ] || fail "$path is missing"
done
DESKTOP="$PREFIX/share/applications/nubo.desktop"
grep -qx "Exec=$PREFIX/bin/nubo" "$DESKTOP" || fail "the menu entry does not start $PREFIX/bin/nubo"
grep -qx "Icon=nubo" "$DESKTOP" || fail "the menu entry has not the icon nubo"
grep -qx "Type=Application" "$DESKTOP" || fail "the menu entry is not an application"
grep -qx "TryExec=$PREFIX/bin/nubo" "$DESKTOP" || fail "the menu entry's TryExec is not $PREFIX/bin/nubo"

echo "-- under a prefix with a blank: Exec quoted, TryExec the bare path of the launcher"
SPACED="$HOMES/my games"
cmake --install "$BUILD" --prefix "$SPACED" > "$HOMES/install-spaced.log" 2>&1 ||
  { cat "$HOMES/install-spaced.log"; fail "cmake --install into a prefix with a blank"; }
grep -qx "Exec=\"$SPACED/bin/nubo\"" "$SPACED/share/applications/nubo.desktop" ||
  fail "the menu entry does not start \"$SPACED/bin/nubo\": $(grep '^Exec=' "$SPACED/share/applications/nubo.desktop")"
tryexec=$(sed -n 's/^TryExec=//p' "$SPACED/share/applications/nubo.desktop")
[ -x "$tryexec" ] || fail "TryExec names no program: '$tryexec'"
rm -rf "$SPACED"
before=$(tree_sum "$PREFIX")

echo "-- first start with XDG_CONFIG_HOME: the default settings copied there, F4 reads them there"
export XDG_CONFIG_HOME="$HOMES/xdg"
start_installed --quality fast
SETTINGS="$XDG_CONFIG_HOME/nubo"
cmp -s "$SETTINGS/config.txt" "$PREFIX/share/nubo/config.txt" ||
  fail "config.txt was not copied from the default into $SETTINGS"
[ -w "$SETTINGS/config.txt" ] || fail "the player's config.txt is not writable"
apply_settings "$SETTINGS" 900 700
quit_installed
written=$(ls -A "$WORK" | grep -vx -e console.log -e first.png)
[ -z "$written" ] || fail "the game wrote into the folder it was started from: $written"

echo "-- without XDG_CONFIG_HOME, ~/.config/nubo: a player's own config.txt is kept and read"
unset XDG_CONFIG_HOME
REAL_HOME=${HOME:-}
export HOME="$HOMES/home"
mkdir -p "$HOME/.config/nubo"
printf 'window_width = 1100\nwindow_height = 600\n' > "$HOME/.config/nubo/config.txt"
kept=$(sha256sum < "$HOME/.config/nubo/config.txt")
start_installed --quality fast
[ "$(sha256sum < "$HOME/.config/nubo/config.txt")" = "$kept" ] || fail "the player's config.txt was replaced"
press F4
wait_for_geometry "1100x600+200+200"
quit_installed
export HOME="$REAL_HOME"

echo "-- a settings folder that cannot be made: the game starts on the default settings and says why"
touch "$HOMES/a-file"
export XDG_CONFIG_HOME="$HOMES/a-file"
export TMPDIR="$HOMES/tmp"
mkdir "$TMPDIR"
start_installed --quality fast
wait_for_line "Settings folder $XDG_CONFIG_HOME/nubo not usable (" 5
wait_for_line "): playing on the default settings, changes are not kept" 5
press F4
wait_for_geometry "1000x800+200+200"
expect_no_line "CONFIG FILE ERROR" "F4 found no default settings in the folder the game played from"
quit_installed
[ -f "$HOMES/a-file" ] || fail "the file in the way was touched"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the folder the game played from was left: $(ls -A "$TMPDIR")"
unset TMPDIR

echo "-- config.txt a link to a file that is not there: the same, and the link is left alone"
export XDG_CONFIG_HOME="$HOMES/linked"
mkdir -p "$XDG_CONFIG_HOME/nubo"
ln -s "$HOMES/dotfiles/nubo.txt" "$XDG_CONFIG_HOME/nubo/config.txt"
start_installed --quality fast
wait_for_line "Settings folder $XDG_CONFIG_HOME/nubo not usable ($XDG_CONFIG_HOME/nubo/config.txt is a link to $HOMES/dotfiles/nubo.txt, which does not exist)" 5
quit_installed
[ -L "$XDG_CONFIG_HOME/nubo/config.txt" ] || fail "the link was replaced"
unset XDG_CONFIG_HOME

echo "-- nothing under the prefix changed"
[ "$(tree_sum "$PREFIX")" = "$before" ] || fail "the install changed while the game ran"

echo "PASS"
