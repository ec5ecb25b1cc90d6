#!/usr/bin/env bash
# Installs the Debian packages Nubo needs.
#   bash tools/install-deps.sh           what building and running the game needs
#   bash tools/install-deps.sh --tests   that, and the tests', benchmarks' and checks' tools
# Safe to run again: packages already present are skipped.
set -euo pipefail

game_packages=(
  g++ make cmake pkg-config   # the compiler alone: build-essential's dpkg-dev would add Perl
  libglfw3-dev libglm-dev libassimp-dev libstb-dev libfreetype-dev
  libepoxy-dev libbullet-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev
  fonts-liberation2
  libopenal-dev        # positional sound (OpenAL Soft)
  libasound2 libpulse0 # OpenAL Soft's ways to the system's sound (only recommended by it, so not pulled in)
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  libxtst-dev          # the soak run's real key presses and mouse motion (XTEST)
  libxdamage-dev       # the frame-rate test counts the window's frames from outside (DAMAGE)
  tesseract-ocr tesseract-ocr-eng   # the frame-rate test reads the measured-rate line off the screen
  clang libclang-rt-14-dev   # libFuzzer and its sanitizers for the fuzz targets
  sox                  # the sound tests measure the game's output file with it (and OpenAL's wave writer)
  dpkg-dev file        # the package test: dpkg-shlibdeps, and CPack finds the binaries with file
)

packages=("${game_packages[@]}")
purpose="building and running Nubo"
case "${1:-}" in
  --tests) packages+=("${test_packages[@]}"); purpose="building, running and testing Nubo" ;;
  "") ;;
  *) echo "usage: $0 [--tests]"; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing what ${purpose} needs, with ${SUDO:+sudo }apt-get: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
