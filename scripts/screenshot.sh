#!/usr/bin/env bash
# Renders the README's pictures offscreen: the main window into docs/main-window.png, and
# windows of a generated demo marketplace (bench/window_pictures) into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
RUKNA_CONFIG="$config/rukna.ini" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$config" \
  ./build/src/rukna --screenshot docs/main-window.png
echo "docs/main-window.png"
# The demo marketplace of 10 December 2026; the board is drawn on 20 February 2027, when
# its earliest expiry months have passed or are near.
./build/bench/generate_marketplace --sqlite "$config/demo.sqlite" --scale demo \
  --today 2026-12-10 --demo-pharmacy 1001234567 --demo-warehouse 1007654321 \
  --demo-password demo1234 >/dev/null
RUKNA_CONFIG="$config/rukna.ini" XDG_DATA_HOME="$config" ./build/bench/window_pictures \
  "$config/demo.sqlite" 1001234567 1007654321 2027-02-20 2026-12-10 docs 2>/dev/null
