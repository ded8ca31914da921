#include "support/database_fixture.h"

#include "data/gateway.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

std::optional<int> PostgresPort() {
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("RUKNA_TEST_PG_PORT", &ok);
    return ok && port > 0 ? std::optional<int>(port) : std::nullopt;
}

// One PostgreSQL database per test process, so that test programs run side by side.
std::optional<QString> ProcessDatabase(int port, QString* failure) {
    static std::optional<QString> name;
    if (name)
        return name;
    const QString candidate = QStringLiteral("rk_%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QDateTime::currentMSecsSinceEpoch());
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("rk_admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(port);
        admin.setUserName(QStringLiteral("postgres"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        admin.setConnectOptions(QStringLiteral("connect_timeout=5"));
        if (!admin.open()) {
            *failure = admin.lastError().text();
        } else {
            QSqlQuery query(admin);
            if (query.exec(QStringLiteral("CREATE DATABASE %1").arg(candidate)))
                name = candidate;
            else
                *failure = query.lastError().text();
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rk_admin"));
    return name;
}

QTemporaryDir& SqliteFolder() {
    static QTemporaryDir folder;
    return folder;
}

} // namespace

QStringList TestBackends() {
    return {QStringLiteral("sqlite"), QStringLiteral("postgres"), QStringLiteral("odbc-postgres")};
}

void AddBackendRows() {
    QTest::addColumn<QString>("backend");
    for (const QString& backend : TestBackends())
        QTest::newRow(qPrintable(backend)) << backend;
}

TestDatabase::TestDatabase(const QString& backend) {
    static int counter = 0;
    if (backend == QLatin1String("sqlite")) {
        settings_.backend = Backend::Sqlite;
        settings_.sqlitePath =
            SqliteFolder().filePath(QStringLiteral("test%1.sqlite").arg(++counter));
    } else {
        const auto port = PostgresPort();
        if (!port) {
            unavailable_ = QStringLiteral("no PostgreSQL server: RUKNA_TEST_PG_PORT is not set");
            return;
        }
        QString failure;
        const auto database = ProcessDatabase(*port, &failure);
        if (!database) {
            unavailable_ = QStringLiteral("PostgreSQL on port %1: %2").arg(*port).arg(failure);
            return;
        }
        settings_.server = QStringLiteral("127.0.0.1");
        settings_.port = *port;
        settings_.database = *database;
        settings_.user = QStringLiteral("postgres");
        if (backend == QLatin1String("postgres")) {
            settings_.backend = Backend::Postgres;
        } else {
            settings_.backend = Backend::Odbc;
            settings_.odbcDialect = Backend::Postgres;
            settings_.odbcConnectionString =
                QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;"
                               "Uid=postgres;Pwd=;")
                    .arg(*port)
                    .arg(*database);
        }
    }
    auto gateway = std::make_unique<Gateway>(settings_);
    gateway->setErrorSink([this](const QString& error) { errors.append(error); });
    InstallGateway(std::move(gateway));
    // Start from new, empty tables whatever an earlier test left.
    for (const TableDefinition* table :
         {&AccountTable(), &OfferTable(), &OrderTable(), &SurplusTable()})
        DropTable(table->name);
    DbConnection().close();
    if (!DbConnection().open())
        unavailable_ = QStringLiteral("cannot open the %1 test database: %2")
                           .arg(backend, errors.join(QLatin1Char('\n')));
    errors.clear();
}

TestDatabase::~TestDatabase() {
    InstallGateway(nullptr);
}

void TestDatabase::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery query(DbConnection().database());
    if (const auto error = DbConnection().run(query, sql, values))
        QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, *error)), __FILE__, __LINE__);
}

QStringList TestDatabase::column(const QString& sql, const QVariantList& values) {
    QSqlQuery query(DbConnection().database());
    QStringList result;
    if (const auto error = DbConnection().run(query, sql, values)) {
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
