#!/usr/bin/env bash
# Configures and builds Rukna, its tests and benchmarks in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default
