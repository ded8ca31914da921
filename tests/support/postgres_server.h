#pragma once

#include "data/connection_settings.h"
#include "data/server_setup.h"
#include "support/skip_without_server.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The throwaway PostgreSQL server of the tests (scripts/start-test-postgres.sh), whose
// superuser "postgres" logs in without a password.

// The port an environment variable names (RUKNA_TEST_PG_PORT, RUKNA_TEST_PGBOUNCER_PORT).
std::optional<int> TestServerPort(const char* variable);

// The ports of the server (RUKNA_TEST_PG_PORT) and of the PgBouncer in front of it
// (RUKNA_TEST_PGBOUNCER_PORT).
struct PooledServerPorts {
    int server = 0;
    int pgbouncer = 0;
};
std::optional<PooledServerPorts> PooledServer();

// Sets port to the throwaway server's, or skips the test function when there is none.
#define RUKNA_REQUIRE_TEST_SERVER(port)                                                            \
    const auto port = TestServerPort("RUKNA_TEST_PG_PORT");                                        \
    if (!port)                                                                                     \
        RUKNA_SKIP_WITHOUT_SERVER("no PostgreSQL server: RUKNA_TEST_PG_PORT is not set");

// Sets ports to the pooled server's, or skips the test function when there is none.
#define RUKNA_REQUIRE_POOLED_SERVER(ports)                                                         \
    const auto ports = PooledServer();                                                             \
    if (!ports)                                                                                    \
        RUKNA_SKIP_WITHOUT_SERVER("no PostgreSQL server with a PgBouncer in front: "               \
                                  "RUKNA_TEST_PG_PORT or RUKNA_TEST_PGBOUNCER_PORT is not set");

// The settings of a login on a database of the server at that port on 127.0.0.1.
ConnectionSettings TestServerSettings(int port, const QString& database, const QString& user,
                                      const QString& password);

// The superuser's connection to a database of the server, opened on first use and kept.
// A failure ends the test program.
QSqlDatabase SuperuserConnection(int port, const QString& database);
// One value of a statement run by the superuser on a database of the server. A failure
// ends the test program.
QString SuperuserValue(int port, const QString& database, const QString& sql);
// Closes the superuser's connection to that database, so that it can be dropped.
void CloseSuperuser(const QString& database);

// A new database of the server, owned by a new login "<database>_owner" that may create
// roles, as the set-up of a server-enforced marketplace wants its owner; the owner's name.
QString CreateOwnedDatabase(int port, const QString& database);
// Closes the superuser's connection to the database, then drops it and its owner.
void DropOwnedDatabase(int port, const QString& database);

// Roles are the whole server's, shared by the test programs that run side by side: while
// one of them holds this lock, no other changes them. Two set-ups at once would otherwise
// update the same group role and one would fail with "tuple concurrently updated".
class ServerRolesLock {
public:
    explicit ServerRolesLock(int port);
    ~ServerRolesLock();
    ServerRolesLock(const ServerRolesLock&) = delete;
    ServerRolesLock& operator=(const ServerRolesLock&) = delete;

private:
    QSqlDatabase maintenance_;
};

// Sets up the server-enforced marketplace on a test database as `rukna --setup-server`
// does, under the roles lock; the guest gets the password unless it has one already.
ServerSetupReport SetUpEnforcedTestDatabase(const ConnectionSettings& owner,
                                            const QString& guestPassword);

// The password of the guest login on the throwaway server. The guest is a role of the
// whole server, shared by every test database: test programs that run at once and each set
// up a server-enforced marketplace must all give it this one.
QString TestGuestPassword();

// Drops the member roles of the account numbers that start with the prefix.
void DropMemberRoles(int port, const QString& prefix);
