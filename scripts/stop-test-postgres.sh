#!/usr/bin/env bash
# Stops the server that start-test-postgres.sh started and removes its folder.
set -u
dir=${1:-${RUKNA_TEST_PG_DIR:-}}
[ -n "$dir" ] && [ -d "$dir" ] || exit 0
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
runuser -u postgres -- "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
rm -rf "$dir"
