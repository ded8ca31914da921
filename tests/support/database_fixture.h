#pragma once

#include "data/acting_member.h"
#include "data/connection_settings.h"
#include "support/skip_without_server.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <map>
#include <memory>
#include <optional>

class Gateway;

// The backends a store test runs on, as rows of a "backend" column: sqlite always;
// postgres and odbc-postgres (psqlODBC) when RUKNA_TEST_PG_PORT names a server on
// 127.0.0.1 that the user postgres may use without a password; with the enforced row,
// enforced-postgres too: a server-enforced marketplace on that server, where each
// member logs in as its own role and the server checks every right; and
// enforced-pgbouncer: the same with each member logging in through the PgBouncer in
// transaction mode that RUKNA_TEST_PGBOUNCER_PORT names.
enum class EnforcedRow { Without, With };
void AddBackendRows(EnforcedRow enforced = EnforcedRow::Without);
QStringList TestBackends(EnforcedRow enforced = EnforcedRow::Without);

// A fresh database for one test: the four tables empty and new, the program-wide
// gateway pointing at it, and errors collected instead of shown.
class TestDatabase {
public:
    explicit TestDatabase(const QString& backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Why this backend cannot run here, if it cannot.
    const std::optional<QString>& unavailable() const { return unavailable_; }
    // Whether this is the server-enforced row.
    bool serverEnforced() const { return superuser_ != nullptr; }
    // The connection settings, for a second connection to the same database (on the
    // server-enforced row, the superuser's).
    const ConnectionSettings& settings() const { return settings_; }
    // The error descriptions the gateways reported, in order.
    QStringList errors;
    // A statement with bound values on the test's own connection (the superuser's on the
    // server-enforced row, which passes every row rule); fails the test on error.
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of every row of a query, as text.
    QStringList column(const QString& sql, const QVariantList& values = {});
    // One value.
    QString value(const QString& sql, const QVariantList& values = {});
    // The test's own connection, on which exec, column and value run.
    QSqlDatabase database();

    // The gateway a store works on for the member: on the server-enforced row one logged
    // in as the member's own role (made on first use, with an account row when the member
    // has none yet), an operator's when asked; on every other row the program-wide one.
    Gateway& as(const ActingMember& member);
    Gateway& asOperator(const ActingMember& member);
    // The settings of a connection of the member's own, for another thread or process: on
    // the server-enforced row its login (made as for as()), elsewhere settings().
    ConnectionSettings loginOf(const ActingMember& member);
    // Makes the program-wide gateway the member's, as after the member's login, for
    // screens; on every other row the program-wide gateway stays as it is.
    void logInAs(const ActingMember& member);
    void logInAsOperator(const ActingMember& member);

private:
    Gateway& admin();
    Gateway& memberGateway(const ActingMember& member, bool isOperator);
    ConnectionSettings memberSettings(const QString& number) const;
    void installMember(const ActingMember& member, bool isOperator);

    ConnectionSettings settings_;
    std::optional<QString> unavailable_;
    int pgbouncerPort_ = 0; // members log in through this PgBouncer
    std::unique_ptr<Gateway> superuser_;
    std::map<QString, std::unique_ptr<Gateway>> members_;
};

// The operator of the tests; on the server-enforced row its login belongs to the operators'
// role (no other test uses its number).
ActingMember TestOperator();

// Opens the test database of the current "backend" row, or skips the row when the
// backend is not available here (and fails it when RUKNA_REQUIRE_PG is set).
#define RUKNA_TEST_DATABASE(name)                                                                  \
    QFETCH(QString, backend);                                                                      \
    RUKNA_TEST_DATABASE_OF(name, backend)

// The same for a backend named by the test.
#define RUKNA_TEST_DATABASE_OF(name, backend)                                                      \
    TestDatabase name(backend);                                                                    \
    if (name.unavailable())                                                                        \
        RUKNA_SKIP_WITHOUT_SERVER(qPrintable(*name.unavailable()));
