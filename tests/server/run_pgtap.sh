#!/usr/bin/env bash
# Makes a marketplace as an older client left it, owned by a role that is no superuser,
# applies the server-enforced set-up twice as that owner, and runs the pgTAP rights test
# as a superuser. Needs RUKNA_TEST_PG_PORT (scripts/start-test-postgres.sh); exit 77
# (skipped) without it unless RUKNA_REQUIRE_PG is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -z "${RUKNA_TEST_PG_PORT:-}" ]; then
  echo "no PostgreSQL server: RUKNA_TEST_PG_PORT is not set"
  [ -n "${RUKNA_REQUIRE_PG:-}" ] && exit 1
  exit 77
fi
prefix=${RUKNA_PGTAP_PREFIX:-5550001}
db="rk_tap_$$_$(date +%s)"
owner="${db}_owner"
psql_as() { local user=$1 database=$2; shift 2
  psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$RUKNA_TEST_PG_PORT" -U "$user" -d "$database" "$@"; }
# Roles belong to the server: the members' roles of this run go with its database.
cleanup() {
  psql_as postgres postgres -c "DROP DATABASE IF EXISTS $db" -c "DROP ROLE IF EXISTS $owner" \
    -c "DO \$\$ DECLARE r text; BEGIN FOR r IN SELECT rolname FROM pg_roles WHERE rolname LIKE 'rukna_m_${prefix}%' LOOP EXECUTE format('DROP ROLE %I', r); END LOOP; END \$\$" \
    >/dev/null 2>&1 || true
}
trap cleanup EXIT
psql_as postgres postgres -c "CREATE ROLE $owner LOGIN CREATEROLE" -c "CREATE DATABASE $db OWNER $owner"
psql_as "$owner" "$db" -v prefix="$prefix" -f "$here/older_marketplace.sql"
before=$(psql_as postgres "$db" -At -f "$here/table_checksum.sql")
# Two set-ups changing the same group roles at once would fail ("tuple concurrently
# updated"): while this run's set-ups work, the test programs that set up their own
# databases wait, as they wait for each other (ServerRolesLock in tests/support).
coproc ROLES_LOCK { psql_as postgres postgres -At; }
echo "SELECT 'locked', pg_advisory_lock(7235001);" >&"${ROLES_LOCK[1]}"
read -r _ <&"${ROLES_LOCK[0]}"
for run in first second; do
  psql_as "$owner" "$db" -f "$root/sql/server_enforced.sql" 2>&1 | sed "s/^/set-up ($run run): /"
done
echo "SELECT pg_advisory_unlock(7235001);" >&"${ROLES_LOCK[1]}"
after=$(psql_as postgres "$db" -At -f "$here/table_checksum.sql")
if [ "$before" != "$after" ]; then
  echo "not ok - the set-up changed the tables' rows"; exit 1
fi
echo "ok - the set-up left every row as it was"
psql_as postgres "$db" -c "CREATE EXTENSION pgtap"
out=$(psql_as postgres "$db" -At -v prefix="$prefix" -f "$here/rights.sql" 2>&1) || { echo "$out"; exit 1; }
echo "$out"
grep -q '^ok ' <<<"$out" || { echo "no test ran"; exit 1; }
if grep -q '^not ok' <<<"$out" || grep -q 'Looks like' <<<"$out"; then exit 1; fi
