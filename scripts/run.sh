#!/usr/bin/env bash
# Installs what Rukna needs, builds it and starts it on the embedded SQLite database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
bash scripts/build.sh
exec ./build/src/rukna "$@"
