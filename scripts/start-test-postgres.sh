#!/usr/bin/env bash
# Starts a throwaway PostgreSQL server on 127.0.0.1 for the tests and prints
# "export RUKNA_TEST_PG_PORT=<port>; export RUKNA_TEST_PG_DIR=<folder>".
# Stop it with scripts/stop-test-postgres.sh.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
dir=$(mktemp -d /tmp/rukna-pg.XXXXXX)
chown postgres:postgres "$dir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
runuser -u postgres -- "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
# Members and the guest of a server-enforced database log in with their passwords
# (SCRAM); every other login of the tests is trusted.
sed -i '/^# TYPE/a host all +rukna_member,rukna_guest 127.0.0.1/32 scram-sha-256\nlocal all +rukna_member,rukna_guest scram-sha-256' "$dir/data/pg_hba.conf"
runuser -u postgres -- "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off -c max_connections=200" \
  start >/dev/null
echo "export RUKNA_TEST_PG_PORT=$port; export RUKNA_TEST_PG_DIR=$dir"
