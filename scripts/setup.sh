#!/usr/bin/env bash
# Installs the Debian packages this project needs to build, test and run; only the missing ones.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config ccache zlib1g-dev
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-liberation x11-apps imagemagick xdotool
  python3 python3-mutagen
  clang libclang-rt-14-dev clang-format
  desktop-file-utils appstream dpkg-dev file time librsvg2-bin groff-base
)

# Commit subjects are checked by the repository's own hooks (.githooks/), in a clone of it.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1 && [ -d .githooks ] &&
   [ -z "$(git config --get core.hooksPath)" ]; then
  git config core.hooksPath .githooks
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
