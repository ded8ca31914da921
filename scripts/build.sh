#!/usr/bin/env bash
# Configures and builds Rukna, its tests and benchmarks in build/; arguments go to the
# configure step (scripts/test.sh turns warnings into errors with them).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default "$@" >/dev/null
cmake --build --preset default
