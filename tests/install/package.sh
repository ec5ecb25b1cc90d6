# The Debian package: made with CPack from the build (kept in
# <build folder>/package), its Depends each a package apt knows, its layout
# that of the install under /usr, and, unpacked with dpkg-deb -x into a
# temporary root, a game that starts from its launcher and draws.
# Called as: package.sh <build folder> <close-window tool>
set -u
BUILD=$(readlink -f "$1")
ROOT=$(mktemp -d /tmp/nubo-root-XXXXXX)
mkdir "$ROOT/nothing"

source "$(dirname "$0")/../e2e/lib/driver.bash" "$ROOT/usr/bin/nubo" "$ROOT/nothing" "$2"
source "$(dirname "$0")/lib/installed.bash"
trap 'cleanup; rm -rf "$ROOT"' EXIT

echo "-- cpack makes nubo_VERSION_amd64.deb"
rm -rf "$BUILD/package"
(cd "$BUILD" && cpack -G DEB -B "$BUILD/package") > "$ROOT/cpack.log" 2>&1 ||
  { cat "$ROOT/cpack.log"; fail "cpack failed"; }
debs=("$BUILD"/package/nubo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one nubo_*.deb in $BUILD/package: ${debs[*]}"
DEB=${debs[0]}
version=$(dpkg-deb -f "$DEB" Version)
[ "$(basename "$DEB")" = "nubo_${version}_amd64.deb" ] || fail "package file $(basename "$DEB") for version $version"
[ "$(dpkg-deb -f "$DEB" Package)" = nubo ] || fail "the package is not named nubo"
[ "$(dpkg-deb -f "$DEB" Architecture)" = amd64 ] || fail "the package is not for amd64"

echo "-- its Depends, read with dpkg-deb -I: each a package apt knows, the game's libraries among them"
depends=$(dpkg-deb -I "$DEB" | sed -n 's/^ Depends: //p')
[ -n "$depends" ] || fail "the package has no Depends"
echo "Depends: $depends"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/ //g' | grep -v '^$' | sort -u)
for name in $names; do
  [ -n "$(apt-cache policy "$name" 2>/dev/null)" ] || fail "Depends names $name, which apt-cache policy does not know"
done
# dpkg-shlibdeps finds them from the binary: the libraries it links.
for lib in libglfw3 libepoxy0 libassimp5 libfreetype6 libbullet3.24 libopenal1 libstb0 libstdc++6 libc6; do
  echo "$names" | grep -qx "$lib" || fail "Depends lacks $lib"
done

echo "-- its files: the install's layout under /usr"
contents=$(dpkg-deb -c "$DEB" | awk '{ print $NF }')
for path in ./usr/bin/nubo ./usr/libexec/nubo/nubo ./usr/share/nubo/config.txt ./usr/share/nubo/fonts/arial.ttf \
            ./usr/share/nubo/models/update/NewModel_without_PHYSX/namesandtextures.obj \
            ./usr/share/applications/nubo.desktop ./usr/share/icons/hicolor/256x256/apps/nubo.png; do
  echo "$contents" | grep -qx "$path" || fail "the package lacks $path"
done

echo "-- unpacked into a temporary root, the launcher starts the game and it draws"
dpkg-deb -x "$DEB" "$ROOT"
NUBO="$ROOT/usr/bin/nubo"
grep -qx "Exec=/usr/bin/nubo" "$ROOT/usr/share/applications/nubo.desktop" || fail "the menu entry does not start /usr/bin/nubo"
before=$(tree_sum "$ROOT/usr")
export XDG_CONFIG_HOME="$ROOT/config"
start_installed --quality fast
cmp -s "$XDG_CONFIG_HOME/nubo/config.txt" "$ROOT/usr/share/nubo/config.txt" ||
  fail "config.txt was not copied into $XDG_CONFIG_HOME/nubo"
apply_settings "$XDG_CONFIG_HOME/nubo" 900 700
quit_installed
[ "$(tree_sum "$ROOT/usr")" = "$before" ] || fail "the unpacked game's files changed while it ran"

echo "PASS"
