#!/usr/bin/env bash
# Installs what the tests need, checks the formatting, builds with warnings as errors,
# starts the throwaway PostgreSQL servers on 127.0.0.1 (one without TLS, one with a
# certificate of its own test CA) and runs the whole suite through CTest; non-zero when
# a file is not clang-formatted, on any warning or failing test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
bash scripts/check-format.sh
bash scripts/build.sh -DRUKNA_WARNINGS_AS_ERRORS=ON
eval "$(bash scripts/start-test-postgres.sh)"
trap 'bash scripts/stop-test-postgres.sh "$RUKNA_TEST_PG_DIR"' EXIT
export RUKNA_REQUIRE_PG=1
ctest --preset default -j "$(nproc)" "$@"
