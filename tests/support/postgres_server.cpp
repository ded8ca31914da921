/*
 * Gives tests superuser access to the throwaway PostgreSQL server through named Qt connections,
 * one per database, opened on first use and reused afterwards. Database creation and dropping, the
 * roles lock and member-role clean-up all run their statements through SuperuserValue, so any SQL
 * failure ends the program with qFatal. ServerRolesLock serializes role changes across test
 * programs with a server-wide advisory lock, and the enforced set-up runs entirely under it.
 */
#include "support/postgres_server.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// One connection name per database lets connections to different databases coexist in Qt's
// registry, and each can be closed alone before its database is dropped.
QString ConnectionName(const QString& database) {
    return QStringLiteral("test_superuser_") + database;
}
} // namespace

std::optional<int> TestServerPort(const char* variable) {
    bool ok = false;
    const int port = qEnvironmentVariableIntValue(variable, &ok);
    // A missing, non-numeric, zero or negative value all give no port: "5433" gives 5433, "abc"
    // gives nullopt.
    return ok && port > 0 ? std::optional<int>(port) : std::nullopt;
}

std::optional<PooledServerPorts> PooledServer() {
    const auto server = TestServerPort("RUKNA_TEST_PG_PORT");
    const auto pgbouncer = TestServerPort("RUKNA_TEST_PGBOUNCER_PORT");
    // Both ports are needed; with only one of them set, the pooled server counts as absent.
    if (!server || !pgbouncer)
        return std::nullopt;
    return PooledServerPorts{*server, *pgbouncer};
}

ConnectionSettings TestServerSettings(int port, const QString& database, const QString& user,
                                      const QString& password) {
    ConnectionSettings settings;
    settings.backend = Backend::Postgres;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.database = database;
    settings.user = user;
    settings.password = password;
    return settings;
}

QSqlDatabase SuperuserConnection(int port, const QString& database) {
    const QString name = ConnectionName(database);
    // A registered connection is fetched without opening it, then opened below only when closed,
    // so a connection closed by CloseSuperuser reopens on its next use.
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isOpen()) {
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
    }
    return db;
}

QString SuperuserValue(int port, const QString& database, const QString& sql) {
    QSqlQuery query(SuperuserConnection(port, database));
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    // Only the first column of the first row comes back; a statement returning no rows, such as
    // DDL or a DO block, gives an empty string.
    return query.next() ? query.value(0).toString() : QString();
}

void CloseSuperuser(const QString& database) {
    if (QSqlDatabase::contains(ConnectionName(database)))
        QSqlDatabase::database(ConnectionName(database), false).close();
}

QString CreateOwnedDatabase(int port, const QString& database) {
    const QString owner = database + QStringLiteral("_owner");
    const QString maintenance = QStringLiteral("postgres");
    // For database shop_1 the owner role is shop_1_owner; both statements run on the maintenance
    // database postgres.
    SuperuserValue(port, maintenance, QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE").arg(owner));
    SuperuserValue(port, maintenance,
                   QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, owner));
    return owner;
}

void DropOwnedDatabase(int port, const QString& database) {
    // This program's own connection is closed first, WITH (FORCE) ends any other sessions, and the
    // database goes before its owner role, which cannot be dropped while it still owns it.
    CloseSuperuser(database);
    const QString maintenance = QStringLiteral("postgres");
    SuperuserValue(port, maintenance,
                   QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    SuperuserValue(port, maintenance, QStringLiteral("DROP ROLE IF EXISTS %1_owner").arg(database));
}

ServerRolesLock::ServerRolesLock(int port)
    : maintenance_(SuperuserConnection(port, QStringLiteral("postgres"))) {
    SuperuserValue(port, QStringLiteral("postgres"),
                   QStringLiteral("SELECT pg_advisory_lock(7235001)"));
}

ServerRolesLock::~ServerRolesLock() {
    // The lock is released on the same session that took it.
    QSqlQuery(maintenance_).exec(QStringLiteral("SELECT pg_advisory_unlock(7235001)"));
}

ServerSetupReport SetUpEnforcedTestDatabase(const ConnectionSettings& owner,
                                            const QString& guestPassword) {
    // The lock covers the guest-password check as well, so no other program gives the guest a
    // password between the check and the set-up.
    const ServerRolesLock lock(owner.port);
    // The guest's password is given once per server: each new verifier has a new salt, and a
    // PgBouncer that fetched the previous one would refuse the guest of a test running
    // beside this one.
    const bool guestHasPassword =
        SuperuserValue(owner.port, QStringLiteral("postgres"),
                       QStringLiteral("SELECT rolpassword IS NOT NULL FROM pg_authid WHERE "
                                      "rolname = 'rukna_guest'")) == QLatin1String("true");
    // An empty password is passed when the guest already has one, so the existing verifier is
    // kept.
    return SetupEnforcedServer(owner, guestHasPassword ? QString() : guestPassword);
}

QString TestGuestPassword() {
    return QStringLiteral("guest-public-1");
}

void DropMemberRoles(int port, const QString& prefix) {
    SuperuserValue(port, QStringLiteral("postgres"),
                   QStringLiteral("DO $$ DECLARE r text; BEGIN FOR r IN SELECT rolname FROM "
                                  "pg_roles WHERE rolname LIKE 'rukna!_m!_%1%' ESCAPE '!' LOOP "
                                  "EXECUTE format('DROP ROLE %I', r); END LOOP; END $$")
                       .arg(prefix));
}
