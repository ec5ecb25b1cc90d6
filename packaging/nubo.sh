#!/bin/sh
# Starts the installed game: it reads its files from the installed
# share/nubo and plays in the player's own settings folder
# ($XDG_CONFIG_HOME/nubo, else ~/.config/nubo), where config.txt is copied
# from the default on the first start and then read by F4.  Nothing is
# written into the installed folders.
#
# A settings folder that cannot be made or used (no HOME, a folder without
# write permission, config.txt a link to nothing) does not keep the game
# from starting: it plays on the default settings from a folder of its own
# for this run, and says why on the console and in its window.
prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
data="$prefix/share/nubo"
game="$prefix/libexec/nubo/nubo"

case "${XDG_CONFIG_HOME:-}" in
  /*) settings="$XDG_CONFIG_HOME/nubo" ;;
  *) settings="${HOME:+$HOME/.config/nubo}" ;;
esac

# Makes the settings folder and its config.txt; prints why not.
prepare_settings() {
  [ -n "$settings" ] || { echo "neither XDG_CONFIG_HOME nor HOME is set"; return 1; }
  mkdir -p -- "$settings" 2>&1 || return 1
  if [ -L "$settings/config.txt" ] && [ ! -e "$settings/config.txt" ]; then
    echo "$settings/config.txt is a link to $(readlink -- "$settings/config.txt"), which does not exist"
    return 1
  fi
  if [ ! -e "$settings/config.txt" ]; then
    cp -- "$data/config.txt" "$settings/config.txt" 2>&1 && chmod u+w -- "$settings/config.txt" 2>&1 || return 1
  fi
}

if why=$(prepare_settings); then
  cd "$settings" || exit 1
  exec "$game" --data "$data" "$@"
fi

# The game's own folder for this run: a copy of the default settings, gone
# when the game ends.
why=$(printf '%s' "$why" | tr '\n' ' ' | sed 's/ *$//')
run=$(mktemp -d "${TMPDIR:-/tmp}/nubo-XXXXXX" 2>/dev/null) || run=""
if [ -n "$run" ] && cp -- "$data/config.txt" "$run/" 2>/dev/null; then
  chmod u+w -- "$run/config.txt"
else
  # Not even a temporary folder: the installed defaults, read-only.
  [ -z "$run" ] || rm -rf -- "$run"
  run="$data"
fi
line="Settings folder${settings:+ $settings} not usable ($why): playing on the default settings, changes are not kept"
cd "$run" || exit 1
# The game's console line and its window say why; the launcher waits to
# remove the folder, passing on a request to end.
"$game" --data "$data" --notice "$line" "$@" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null' HUP INT TERM
while wait "$pid"; status=$?; kill -0 "$pid" 2>/dev/null; do :; done
[ "$run" = "$data" ] || rm -rf -- "$run"
exit $status
