#!/usr/bin/env bash
# Starts two throwaway PostgreSQL servers on 127.0.0.1 for the tests, the second a copy
# of the first that speaks TLS with a certificate for 127.0.0.1 made here by openssl,
# and a PgBouncer in transaction mode in front of the first; prints the exports the
# tests read:
#   RUKNA_TEST_PG_PORT         the plain server (ssl off)
#   RUKNA_TEST_PG_DIR          the folder of all three (stop them with scripts/stop-test-postgres.sh)
#   RUKNA_TEST_PG_TLS_PORT     the TLS server
#   RUKNA_TEST_PG_CA           the CA that signed the TLS server's certificate
#   RUKNA_TEST_PG_OTHER_CA     a CA that signed nothing of these servers
#   RUKNA_TEST_PGBOUNCER_PORT  the PgBouncer (only when pgbouncer is installed)
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
dir=$(mktemp -d /tmp/rukna-pg.XXXXXX)
chown postgres:postgres "$dir"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
runuser -u postgres -- "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
# Members and the guest of a server-enforced database log in with their passwords
# (SCRAM); every other login of the tests is trusted.
sed -i '/^# TYPE/a host all +rukna_member,rukna_guest 127.0.0.1/32 scram-sha-256\nlocal all +rukna_member,rukna_guest scram-sha-256' "$dir/data/pg_hba.conf"
cp -a "$dir/data" "$dir/data-tls"

# The certificates: a CA, a server certificate for the address 127.0.0.1 (and no
# host name) signed by it, and another CA.
tls="$dir/tls"
mkdir "$tls"
make_ca() {
  openssl req -x509 -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -days 30 \
    -subj "/CN=$2" -keyout "$tls/$1.key" -out "$tls/$1.crt" 2>/dev/null
}
make_ca ca "Rukna test CA"
make_ca other-ca "Rukna other CA"
openssl req -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -subj "/CN=127.0.0.1" \
  -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >"$tls/server.ext"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
  -days 30 -extfile "$tls/server.ext" -out "$tls/server.crt" 2>/dev/null
chmod 0644 "$tls"/*.crt
chmod 0600 "$tls/server.key"
chown -R postgres:postgres "$tls"
chmod 0755 "$tls"

start() { # data folder, port, extra server options
  runuser -u postgres -- "$bin/pg_ctl" -D "$1" -l "$1.log" -w \
    -o "-c listen_addresses=127.0.0.1 -c port=$2 -c unix_socket_directories=$dir -c fsync=off -c max_connections=200 $3" \
    start >/dev/null
}
start "$dir/data" "$port" ""
tls_port=$(free_port)
start "$dir/data-tls" "$tls_port" "-c ssl=on -c ssl_cert_file=$tls/server.crt -c ssl_key_file=$tls/server.key -c max_connections=20"
echo "export RUKNA_TEST_PG_PORT=$port; export RUKNA_TEST_PG_DIR=$dir;" \
  "export RUKNA_TEST_PG_TLS_PORT=$tls_port; export RUKNA_TEST_PG_CA=$tls/ca.crt;" \
  "export RUKNA_TEST_PG_OTHER_CA=$tls/other-ca.crt"
if pgbouncer=$(PATH=$PATH:/usr/sbin command -v pgbouncer); then
  pgbouncer_port=$(free_port)
  if bash "$(dirname "$0")/start-test-pgbouncer.sh" "$pgbouncer" "$dir/pgbouncer" \
    "$pgbouncer_port" "$port" >&2; then
    echo "export RUKNA_TEST_PGBOUNCER_PORT=$pgbouncer_port"
  fi
fi
