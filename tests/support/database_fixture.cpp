#include "support/database_fixture.h"

#include "data/enforced_server.h"
#include "data/gateway.h"
#include "data/schema.h"
#include "data/server_setup.h"
#include "session/current_account.h"
#include "support/postgres_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString kEnforcedBackend = QStringLiteral("enforced-postgres");
const QString kEnforcedPooledBackend = QStringLiteral("enforced-pgbouncer");

// The superuser's connection to the server's maintenance database: it creates the test
// databases and the members' roles.
QSqlDatabase Maintenance(int port) {
    return SuperuserConnection(port, QStringLiteral("postgres"));
}

// One PostgreSQL database per test process and kind, so that test programs run side by
// side; the server-enforced one is set up on creation.
std::optional<QString> ProcessDatabase(int port, bool enforced, QString* failure) {
    static std::map<bool, QString> names;
    if (const auto known = names.find(enforced); known != names.end())
        return known->second;
    const QSqlDatabase maintenance = Maintenance(port);
    const QString candidate = QStringLiteral("rk_%1%2_%3")
                                  .arg(enforced ? QStringLiteral("e") : QString())
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QDateTime::currentMSecsSinceEpoch());
    QSqlQuery query(maintenance);
    if (!query.exec(QStringLiteral("CREATE DATABASE %1").arg(candidate))) {
        *failure = query.lastError().text();
        return std::nullopt;
    }
    names[enforced] = candidate;
    return candidate;
}

// The set-up of the server-enforced marketplace, as `rukna --setup-server` applies it; the
// failure, if any.
std::optional<QString> SetUpEnforcedServer(const ConnectionSettings& superuser) {
    const ServerSetupReport report = SetUpEnforcedTestDatabase(superuser, QString());
    if (report.applied)
        return std::nullopt;
    return report.lines.join(QLatin1Char('\n'));
}

// A member's known password in the tests: the same for the same number in every process.
QString TestPassword(const QString& number) {
    return QStringLiteral("rukna-test-") + number;
}

// The member's login role with its test password, a member of rukna_member (and of
// rukna_operator when asked); an existing role keeps whatever it has besides.
void EnsureMemberRole(const QSqlDatabase& maintenance, const QString& number, bool isOperator) {
    const QString role = MemberRole(number);
    const ServerRolesLock lock(maintenance.port());
    QSqlQuery query(maintenance);
    query.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
    query.addBindValue(role);
    const bool exists = query.exec() && query.next();
    const auto verifier = ScramVerifier(maintenance, role, TestPassword(number));
    if (!verifier)
        qFatal("no SCRAM verifier for %s", qPrintable(role));
    // Role names and verifiers cannot be bound; the number is digits and the verifier
    // is SCRAM's own alphabet.
    QStringList statements;
    statements << (exists ? QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'")
                          : QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'"))
                      .arg(role, *verifier)
               << QStringLiteral("GRANT rukna_member TO %1").arg(role);
    if (isOperator)
        statements << QStringLiteral("GRANT rukna_operator TO %1").arg(role);
    for (const QString& sql : statements) {
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
}

// Whether the member's role logs in as a member (and as an operator, when asked).
bool RoleReady(const QSqlDatabase& maintenance, const QString& number, bool isOperator) {
    QSqlQuery query(maintenance);
    query.prepare(QStringLiteral("SELECT rolcanlogin AND pg_has_role(rolname, 'rukna_member', "
                                 "'MEMBER') AND (NOT ? OR pg_has_role(rolname, 'rukna_operator', "
                                 "'MEMBER')) FROM pg_roles WHERE rolname = ?"));
    query.addBindValue(isOperator);
    query.addBindValue(MemberRole(number));
    return query.exec() && query.next() && query.value(0).toBool();
}

QTemporaryDir& SqliteFolder() {
    static QTemporaryDir folder;
    return folder;
}

} // namespace

QStringList TestBackends(EnforcedRow enforced) {
    QStringList backends{QStringLiteral("sqlite"), QStringLiteral("postgres"),
                         QStringLiteral("odbc-postgres")};
    if (enforced == EnforcedRow::With)
        backends << kEnforcedBackend << kEnforcedPooledBackend;
    return backends;
}

void AddBackendRows(EnforcedRow enforced) {
    QTest::addColumn<QString>("backend");
    for (const QString& backend : TestBackends(enforced))
        QTest::newRow(qPrintable(backend)) << backend;
}

TestDatabase::TestDatabase(const QString& backend) {
    static int counter = 0;
    const bool pooled = backend == kEnforcedPooledBackend;
    const bool enforced = backend == kEnforcedBackend || pooled;
    if (pooled) {
        const auto pgbouncer = TestServerPort("RUKNA_TEST_PGBOUNCER_PORT");
        if (!pgbouncer) {
            unavailable_ = QStringLiteral("no PgBouncer: RUKNA_TEST_PGBOUNCER_PORT is not set");
            return;
        }
        pgbouncerPort_ = *pgbouncer;
    }
    if (backend == QLatin1String("sqlite")) {
        settings_.backend = Backend::Sqlite;
        settings_.sqlitePath =
            SqliteFolder().filePath(QStringLiteral("test%1.sqlite").arg(++counter));
    } else {
        const auto port = TestServerPort("RUKNA_TEST_PG_PORT");
        if (!port) {
            unavailable_ = QStringLiteral("no PostgreSQL server: RUKNA_TEST_PG_PORT is not set");
            return;
        }
        QString failure;
        const auto database = ProcessDatabase(*port, enforced, &failure);
        if (!database) {
            unavailable_ = QStringLiteral("PostgreSQL on port %1: %2").arg(*port).arg(failure);
            return;
        }
        settings_ = TestServerSettings(*port, *database, QStringLiteral("postgres"), {});
        if (backend == QLatin1String("odbc-postgres")) {
            settings_.backend = Backend::Odbc;
            settings_.odbcDialect = Backend::Postgres;
            settings_.odbcConnectionString =
                QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;"
                               "Uid=postgres;Pwd=;")
                    .arg(*port)
                    .arg(*database);
        }
    }
    const auto collect = [this](const QString& error) { errors.append(error); };
    auto gateway = std::make_unique<Gateway>(settings_);
    gateway->setErrorSink(collect);
    InstallGateway(std::move(gateway));
    if (enforced) {
        // The tables belong to the database owner: they are emptied, never re-created.
        superuser_ = std::make_unique<Gateway>(settings_, QStringLiteral("rk_superuser"));
        superuser_->setErrorSink(collect);
        const QString empty =
            QStringLiteral("TRUNCATE duzozedomydata, duzozedoopera, duzozedobuy, duzozedorawakid");
        // A new database, or one whose tables a test dropped, is set up (again).
        if (!superuser_->open() || !superuser_->serverEnforced() || !superuser_->execute(empty)) {
            const auto setupFailure = SetUpEnforcedServer(settings_);
            superuser_->close();
            if (setupFailure || !superuser_->execute(empty))
                unavailable_ = QStringLiteral("cannot set up the server-enforced database: %1")
                                   .arg(setupFailure.value_or(errors.join(QLatin1Char('\n'))));
        }
    } else {
        // Start from new, empty tables whatever an earlier test left.
        for (const TableDefinition* table :
             {&AccountTable(), &OfferTable(), &OrderTable(), &SurplusTable()})
            DropTable(table->name);
        DbConnection().close();
    }
    if (!unavailable_ && !DbConnection().open())
        unavailable_ = QStringLiteral("cannot open the %1 test database: %2")
                           .arg(backend, errors.join(QLatin1Char('\n')));
    errors.clear();
}

TestDatabase::~TestDatabase() {
    InstallGateway(nullptr);
}

Gateway& TestDatabase::admin() {
    return superuser_ ? *superuser_ : DbConnection();
}

void TestDatabase::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery query(admin().database());
    if (const auto error = admin().run(query, sql, values))
        QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, *error)), __FILE__, __LINE__);
}

QSqlDatabase TestDatabase::database() {
    return admin().database();
}

QStringList TestDatabase::column(const QString& sql, const QVariantList& values) {
    QSqlQuery query(admin().database());
    QStringList result;
    if (const auto error = admin().run(query, sql, values)) {
        QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, *error)), __FILE__, __LINE__);
        return result;
    }
    while (query.next())
        result.append(query.value(0).isNull() ? QString() : query.value(0).toString());
    return result;
}

QString TestDatabase::value(const QString& sql, const QVariantList& values) {
    const QStringList values_ = column(sql, values);
    return values_.isEmpty() ? QString() : values_.first();
}

ConnectionSettings TestDatabase::memberSettings(const QString& number) const {
    ConnectionSettings member =
        TestServerSettings(pgbouncerPort_ > 0 ? pgbouncerPort_ : settings_.port, settings_.database,
                           MemberRole(number), TestPassword(number));
    member.transactionPooling = pgbouncerPort_ > 0;
    return member;
}

Gateway& TestDatabase::memberGateway(const ActingMember& member, bool isOperator) {
    const QSqlDatabase maintenance = Maintenance(settings_.port);
    // Membership is checked as each statement runs: an open login becomes the operator's.
    if (!RoleReady(maintenance, member.number, isOperator))
        EnsureMemberRole(maintenance, member.number, isOperator);
    auto& gateway = members_[member.number];
    if (gateway)
        return *gateway;
    // A registered member always has its account row; a test that made none gets one. The
    // operator's rights come from its role alone.
    if (!isOperator)
        exec(QStringLiteral("INSERT INTO duzozedomydata (storeid, storename, mohafaza, markaz, "
                            "storetype) SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM "
                            "duzozedomydata WHERE storeid = ?)"),
             {member.number, member.name, member.governorate, member.district,
              member.type == 0 ? 1 : member.type, member.number});
    gateway = std::make_unique<Gateway>(memberSettings(member.number),
                                        QStringLiteral("rk_member_") + member.number);
    // The role may still have another password: that is no test's error.
    gateway->setErrorSink([](const QString&) {});
    if (!gateway->open()) {
        EnsureMemberRole(maintenance, member.number, isOperator);
        gateway->setErrorSink([this](const QString& error) { errors.append(error); });
        if (!gateway->open())
            qFatal("cannot log in as %s", qPrintable(MemberRole(member.number)));
    }
    gateway->setErrorSink([this](const QString& error) { errors.append(error); });
    return *gateway;
}

Gateway& TestDatabase::as(const ActingMember& member) {
    return superuser_ ? memberGateway(member, false) : DbConnection();
}

Gateway& TestDatabase::asOperator(const ActingMember& member) {
    return superuser_ ? memberGateway(member, true) : DbConnection();
}

ConnectionSettings TestDatabase::loginOf(const ActingMember& member) {
    if (!superuser_)
        return settings_;
    memberGateway(member, false);
    return memberSettings(member.number);
}

void TestDatabase::installMember(const ActingMember& member, bool isOperator) {
    if (!superuser_)
        return;
    memberGateway(member, isOperator);
    auto gateway = std::make_unique<Gateway>(memberSettings(member.number));
    gateway->setErrorSink([this](const QString& error) { errors.append(error); });
    InstallGateway(std::move(gateway));
    // As after a login: the connection is open and knows the server's mode, and the
    // session knows whether the server counts the member among the operators.
    DbConnection().open();
    CurrentAccount.serverOperator = isOperator;
}

void TestDatabase::logInAs(const ActingMember& member) {
    installMember(member, false);
}

void TestDatabase::logInAsOperator(const ActingMember& member) {
    installMember(member, true);
}

ActingMember TestOperator() {
    return ActingMember{QStringLiteral("1099999999"), QStringLiteral("المسئول"),
                        QStringLiteral("القاهرة"), QStringLiteral("مدينة نصر"), 1};
}
