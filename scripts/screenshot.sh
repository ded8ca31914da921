#!/usr/bin/env bash
# Renders the main window offscreen into docs/main-window.png, and the windows that
# bench/window_pictures shows on the demo marketplace into docs/ (the README's pictures).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
RUKNA_CONFIG="$config/rukna.ini" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$config" \
  ./build/src/rukna --screenshot docs/main-window.png
echo "docs/main-window.png"
./build/bench/window_pictures docs
