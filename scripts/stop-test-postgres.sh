#!/usr/bin/env bash
# Stops the servers and the PgBouncer that start-test-postgres.sh started and removes
# their folder.
set -u
dir=${1:-${RUKNA_TEST_PG_DIR:-}}
[ -n "$dir" ] && [ -d "$dir" ] || exit 0
if [ -f "$dir/pgbouncer/pgbouncer.pid" ]; then
  kill "$(cat "$dir/pgbouncer/pgbouncer.pid")" 2>/dev/null
fi
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
for data in "$dir/data" "$dir/data-tls"; do
  [ -d "$data" ] && runuser -u postgres -- "$bin/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1
done
rm -rf "$dir"
