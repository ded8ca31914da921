#!/usr/bin/env bash
# Renders the main window offscreen into docs/main-window.png (the README's picture).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
RUKNA_CONFIG="$config/rukna.ini" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$config" \
  ./build/src/rukna --screenshot docs/main-window.png
echo "docs/main-window.png"
