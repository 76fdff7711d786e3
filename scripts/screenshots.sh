#!/usr/bin/env bash
# Remakes the screenshots of docs/screenshots: builds the program, opens the main window on a
# folder of generated files under a virtual X server, and keeps the searching and list states
# and the preview of a fix of many files.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DSW_WERROR=ON > /dev/null
cmake --build "$BUILD" --target sorrelwright-screenshots
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# The program's remembered settings go to the scratch folder, not to the user's own.
XDG_CONFIG_HOME="$shots/config" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/tools/sorrelwright-screenshots" "$shots"
mkdir -p docs/screenshots
cp "$shots/searching.png" "$shots/list.png" "$shots/fix-preview.png" docs/screenshots/
echo "docs/screenshots: searching.png, list.png, fix-preview.png"
