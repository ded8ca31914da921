#!/usr/bin/env bash
# Starts a throwaway PgBouncer on 127.0.0.1 in front of a throwaway PostgreSQL server, as
# a marketplace of many desks deploys it (README, "Many desks: PgBouncer"): transaction
# pooling, SCRAM-SHA-256 for every login, the logins looked up on the server when they
# connect (auth_query), so that member roles made at run time log in at once. The server
# connection of a member is opened as that member (SCRAM passed through), so the server's
# rules see the member as the session user. Called by start-test-postgres.sh.
#
# Usage: start-test-pgbouncer.sh PGBOUNCER_BINARY FOLDER PORT SERVER_PORT
set -euo pipefail
binary=$1 dir=$2 port=$3 server_port=$4
mkdir -p "$dir"
# Logins are looked up by the superuser, whom the throwaway server trusts; a real
# deployment uses a role of its own and a look-up function (README).
: >"$dir/userlist.txt"
cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$server_port

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
pool_mode = transaction
auth_type = scram-sha-256
auth_file = $dir/userlist.txt
auth_user = postgres
auth_query = SELECT usename, passwd FROM pg_shadow WHERE usename = \$1
ignore_startup_parameters = options
max_client_conn = 500
default_pool_size = 2
max_db_connections = 100
server_idle_timeout = 30
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
chown -R postgres:postgres "$dir"
runuser -u postgres -- "$binary" -d "$dir/pgbouncer.ini"
for _ in $(seq 50); do
  [ -s "$dir/pgbouncer.pid" ] && grep -q "listening on 127.0.0.1:$port" "$dir/pgbouncer.log" && exit 0
  sleep 0.1
done
echo "PgBouncer did not start (log: $dir/pgbouncer.log)" >&2
exit 1
