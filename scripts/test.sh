#!/usr/bin/env bash
# Installs what the tests need, builds, starts the throwaway PostgreSQL servers on
# 127.0.0.1 (one without TLS, one with a certificate of its own test CA) and runs the
# whole suite through CTest; non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
bash scripts/build.sh
eval "$(bash scripts/start-test-postgres.sh)"
trap 'bash scripts/stop-test-postgres.sh "$RUKNA_TEST_PG_DIR"' EXIT
export RUKNA_REQUIRE_PG=1
ctest --preset default -j "$(nproc)" "$@"
