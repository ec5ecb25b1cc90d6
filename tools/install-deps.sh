#!/usr/bin/env bash
# Installs every Debian package Nubo needs to build, run and test.
# Safe to run again: packages already present are skipped by apt-get.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libglfw3-dev libglm-dev libassimp-dev libstb-dev libfreetype-dev
  libepoxy-dev libbullet-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2
  xvfb xauth xdotool x11-utils imagemagick
  libxtst-dev          # the soak run's real key presses and mouse motion (XTEST)
  libxdamage-dev       # the frame-rate test counts the window's frames from outside (DAMAGE)
  tesseract-ocr tesseract-ocr-eng   # the frame-rate test reads the measured-rate line off the screen
  clang libclang-rt-14-dev   # libFuzzer and its sanitizers for the fuzz targets
  libopenal-dev        # positional sound (OpenAL Soft; its wave writer is the tests' output device)
  libasound2 libpulse0 # OpenAL Soft's ways to the system's sound (only recommended by it, so not pulled in)
  sox                  # the sound tests measure the game's output file with it
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
