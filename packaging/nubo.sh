#!/bin/sh
# Starts the installed game: it reads its files from the installed
# share/nubo and plays in the player's own settings folder
# ($XDG_CONFIG_HOME/nubo, else ~/.config/nubo), where config.txt is copied
# from the default on the first start and then read by F4.  Nothing is
# written into the installed folders.
set -e
prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
data="$prefix/share/nubo"

case "${XDG_CONFIG_HOME:-}" in
  /*) settings="$XDG_CONFIG_HOME/nubo" ;;
  *) settings="${HOME:?neither XDG_CONFIG_HOME nor HOME is set}/.config/nubo" ;;
esac
mkdir -p "$settings"
if [ ! -e "$settings/config.txt" ]; then
  cp "$data/config.txt" "$settings/config.txt"
  chmod u+w "$settings/config.txt"
fi

cd "$settings"
exec "$prefix/libexec/nubo/nubo" --data "$data" "$@"
