/*
 * Implements the program's database gateway: it opens a Qt SQL connection for each backend, runs
 * statements with bound or inlined values, and groups them in transactions. execute, select and
 * transaction first call open(), which connects, asks whether the server enforces rights, brings
 * the schema up to date on other servers, and looks for the name dictionary. They then call run(),
 * which executes the statement and, outside a transaction, checks a failing connection with
 * afterFailure. The inTransaction_ flag, shared by run and transaction, keeps that check from
 * closing a connection in the middle of a transaction. One process-wide Gateway lives in a static
 * that a post routine resets before Qt unloads its drivers.
 */
#include "data/gateway.h"

#include "data/connection_failure.h"
#include "data/enforced_server.h"
#include "data/name_dictionary.h"
#include "data/schema.h"
#include "data/sqlite_functions.h"
#include "data/statement_literals.h"
#include "util/dialogs.h"
#include "util/log_categories.h"
#include "util/wait_cursor.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>

namespace {

// SQLite and PostgreSQL have their own Qt drivers; SQL Server and generic ODBC both fall through
// to QODBC.
QString DriverName(const ConnectionSettings& s) {
    switch (s.backend) {
    case Backend::Sqlite:
        return QStringLiteral("QSQLITE");
    case Backend::Postgres:
        return QStringLiteral("QPSQL");
    case Backend::SqlServer:
    case Backend::Odbc:
        break;
    }
    return QStringLiteral("QODBC");
}

// Where the settings point, for the log: never the password nor an ODBC connection
// string, which may carry one.
QString ConnectionTarget(const ConnectionSettings& s) {
    switch (s.backend) {
    case Backend::Sqlite:
        return QStringLiteral("sqlite %1").arg(s.sqlitePath);
    case Backend::Postgres:
    case Backend::SqlServer:
        return QStringLiteral("%1 %2:%3/%4 as %5")
            .arg(BackendName(s.backend), s.server, QString::number(s.port), s.database, s.user);
    case Backend::Odbc:
        break;
    }
    return QStringLiteral("odbc (%1 dialect)").arg(BackendName(s.odbcDialect));
}

const QString kEnforcedNeedsPostgres = QStringLiteral(
    "هذا الخادم يعطي كل عضو دخولا خاصا به، ولا يعمل ذلك عبر ODBC: اجعل backend=postgres "
    "في ملف الاعدادات");

const QString kNotConnected = QStringLiteral("لا يوجد اتصال بقاعدة البيانات: لم يتم تنفيذ الامر");

} // namespace

// Puts the driver's text first and the database's text second, one per line; when both are empty a
// fixed text stands in, so a report is never blank.
QString ErrorText(const QSqlError& error) {
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (database.isEmpty())
        return driver.isEmpty() ? QStringLiteral("Unknown database error") : driver;
    return driver.isEmpty() ? database : driver + QLatin1Char('\n') + database;
}

// dialect_ is built from settings_, which is already initialized here because settings_ is
// declared before dialect_. The default sink shows each description in a message box.
Gateway::Gateway(ConnectionSettings settings, QString connectionName)
    : settings_(std::move(settings)), connectionName_(std::move(connectionName)),
      dialect_(MakeDialect(settings_.dialectBackend())),
      sink_([](const QString& text) { ShowMessage(text); }) {}

// Closing before removeDatabase releases the driver connection, which frees the name for a later
// Gateway.
Gateway::~Gateway() {
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Gateway::reportError(const QString& description) const {
    // A driver may echo what it was given; the password never reaches the log.
    QString logged = description;
    // Every occurrence of the password is masked in the logged copy only; the sink still receives
    // the description unchanged.
    if (!settings_.password.isEmpty())
        logged.replace(settings_.password, QStringLiteral("***"));
    qCWarning(lcDb).noquote() << logged;
    if (sink_)
        sink_(description);
}

QSqlDatabase Gateway::database() const {
    // false looks up the named connection without opening it, so isOpen and close never start a
    // connect.
    return QSqlDatabase::database(connectionName_, false);
}

bool Gateway::isOpen() const {
    return database().isOpen();
}

void Gateway::close() {
    QSqlDatabase db = database();
    // A name that was never registered gives an invalid handle, and nothing is closed.
    if (db.isValid())
        db.close();
}

bool Gateway::open() {
    if (isOpen())
        return true;
    const WaitCursor wait;
    const QString target = ConnectionTarget(settings_);
    if (const auto failure = OpenDatabaseConnection(settings_, connectionName_)) {
        qCWarning(lcDb).noquote() << "cannot open" << target;
        reportError(*failure);
        return false;
    }
    qCInfo(lcDb).noquote() << "opened" << target;
    // Asked before the schema step, because an enforced server's tables must be left as they are.
    serverEnforced_ = IsServerEnforced(*this);
    // Each member logs in as its own role there, which only the direct driver can do; a desk
    // on ODBC would work as the guest and be refused everything without knowing why.
    if (serverEnforced_ && settings_.backend != Backend::Postgres) {
        // Closing keeps isOpen false, so every later call tries again and gives the same message.
        close();
        reportError(kEnforcedNeedsPostgres);
        return false;
    }
    if (serverEnforced_) {
        qCInfo(lcDb) << "the server enforces the marketplace's rights";
    } else if (const auto failure = EnsureSchema(*this)) {
        qCWarning(lcDb).noquote() << "cannot bring the tables up to date";
        reportError(*failure);
        return false;
    }
    // Looked up again on each successful open, so a reconnect picks up a dictionary built since
    // the last connection.
    nameDictionary_ = FindNameDictionary(*this);
    return true;
}

std::optional<QString> OpenDatabaseConnection(const ConnectionSettings& settings,
                                              const QString& connectionName, bool readOnly) {
    // Reuses a connection already registered under this name, for example one that afterFailure
    // closed; otherwise it registers a new one with the backend's driver.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(DriverName(settings), connectionName);
    // The handle is invalid when the driver plugin cannot be loaded.
    if (!db.isValid())
        return QStringLiteral("Database driver %1 is not available").arg(DriverName(settings));
    const QString timeout = QString::number(settings.connectTimeoutSeconds);
    switch (settings.backend) {
    case Backend::Sqlite:
        db.setDatabaseName(settings.sqlitePath);
        // The busy timeout makes SQLite wait for another client's lock instead of failing at once.
        // The read-only flag is added as a second option, separated by a semicolon.
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(settings.busyTimeoutMilliseconds) +
            (readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        break;
    case Backend::Postgres:
        db.setHostName(settings.server);
        // A port of zero or less leaves the driver's default in place.
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(PostgresConnectOptions(settings));
        break;
    case Backend::SqlServer:
        // On QODBC the database name carries the whole connection string, which is built here from
        // the settings.
        db.setDatabaseName(SqlServerConnectionString(settings));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=") + timeout);
        break;
    case Backend::Odbc:
        db.setDatabaseName(settings.odbcConnectionString);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=") + timeout);
        break;
    }
    if (!db.open())
        return ExplainConnectionFailure(ErrorText(db.lastError()));
    // SQLite's search statements call the folding function, so a connection that cannot register
    // it is closed and refused.
    if (settings.backend == Backend::Sqlite && !RegisterSqliteSearchFolding(db)) {
        db.close();
        return QStringLiteral("SQLite refused the search folding function");
    }
    if (settings.backend == Backend::Sqlite && !readOnly) {
        // A write-ahead log lets readers go on while one client writes, and a commit
        // costs no flush to disk (checkpoints do): a price list sent block by block
        // no longer waits on the disk fifty times. A crash loses at most the last
        // commits, never the consistency of the file.
        for (const auto* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
            QSqlQuery query(db);
            if (!query.exec(QString::fromLatin1(pragma)))
                qCWarning(lcDb).noquote() << pragma << "failed:" << ErrorText(query.lastError());
            else if (query.next())
                qCInfo(lcDb).noquote() << pragma << "gave" << query.value(0).toString();
        }
    }
    return std::nullopt;
}

std::optional<QString> Gateway::run(QSqlQuery& query, const QString& sql,
                                    const QVariantList& values) {
    // Each result is read once, front to back, so the driver need not keep earlier rows.
    query.setForwardOnly(true);
    bool ok = false;
    if (values.isEmpty()) {
        // Statements without values go as they are: some drivers cannot prepare DDL.
        ok = query.exec(sql);
    } else if (settings_.backend == Backend::Postgres && settings_.transactionPooling) {
        // With transaction pooling, WithLiterals writes the values into the text through the
        // query's driver instead of preparing the statement, because a prepared statement would be
        // tied to one server session.
        ok = query.exec(WithLiterals(sql, values, *query.driver()));
    } else if (query.prepare(sql)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (ok)
        return std::nullopt;
    const QString error = ErrorText(query.lastError());
    // Inside a transaction a reconnect would lose the open transaction, so the check waits until
    // transaction() has tried its ROLLBACK.
    if (!inTransaction_)
        afterFailure();
    return error;
}

// A failed statement may mean the server dropped the connection: find out, and
// close it so that the next statement opens a new one.
void Gateway::afterFailure() {
    // A SQLite file has no server that could drop the connection.
    if (settings_.backend == Backend::Sqlite)
        return;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    // When SELECT 1 succeeds, the connection is alive and the failure was the statement's own. A
    // driver without transaction support gets no ping and is closed outright.
    if (db.driver()->hasFeature(QSqlDriver::Transactions)) {
        QSqlQuery ping(db);
        if (ping.exec(QStringLiteral("SELECT 1")))
            return;
    }
    // The connection is closed but stays registered, so the next open() reconnects under the same
    // name.
    db.close();
}

bool Gateway::execute(const QString& sql, const QVariantList& values, int* rowsAffected) {
    // open has already reported its own failure, so the user sees two messages.
    if (!open()) {
        reportError(kNotConnected);
        return false;
    }
    QSqlQuery query(database());
    if (const auto error = run(query, sql, values)) {
        reportError(*error);
        return false;
    }
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

std::optional<QSqlQuery> Gateway::select(const QString& sql, const QVariantList& values) {
    // Unlike execute, a failed open is reported only once, by open itself.
    if (!open())
        return std::nullopt;
    QSqlQuery query(database());
    if (const auto error = run(query, sql, values)) {
        reportError(*error);
        return std::nullopt;
    }
    // The query comes back positioned before its first row, so callers step through it with
    // next().
    return query;
}

Gateway::Outcome Gateway::transaction(const std::function<bool(Transaction&)>& work) {
    if (!open()) {
        reportError(kNotConnected);
        return Outcome::Failed;
    }
    QSqlQuery control(database());
    // The dialect's BEGIN runs on a separate control query, and COMMIT and ROLLBACK go through
    // that same query.
    if (const auto error = run(control, dialect_->beginTransaction(), {})) {
        reportError(*error);
        return Outcome::Failed;
    }
    // Set before the work runs, so that a failing statement inside it does not trigger
    // afterFailure's reconnect.
    inTransaction_ = true;
    Transaction tx(*this);
    // Commits only when the work returns true and no statement failed. Work that returns true
    // after a failure is rolled back and ends as Failed.
    const bool commit = work(tx) && !tx.error();
    std::optional<QString> failure = tx.error();
    if (commit)
        failure = run(control, QStringLiteral("COMMIT"), {});
    if (!commit || failure) {
        // After a failed ROLLBACK the flag is cleared, so afterFailure can check the connection
        // and close it.
        if (run(control, QStringLiteral("ROLLBACK"), {})) {
            inTransaction_ = false;
            afterFailure();
        }
    }
    inTransaction_ = false;
    if (failure) {
        reportError(*failure);
        return Outcome::Failed;
    }
    // Work true with a COMMIT that succeeds gives Committed. Work false with no error gives
    // Refused, which is not reported. Any statement or COMMIT error gives Failed, which is
    // reported once.
    return commit ? Outcome::Committed : Outcome::Refused;
}

bool Transaction::execute(const QString& sql, const QVariantList& values, int* rowsAffected) {
    // After the first error every later statement is skipped and returns false, so error_ keeps
    // that first failure.
    if (error_)
        return false;
    QSqlQuery query(gateway_.database());
    // run does not report; transaction() reports the kept error once, at the end.
    error_ = gateway_.run(query, sql, values);
    if (error_)
        return false;
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

std::optional<QSqlQuery> Transaction::select(const QString& sql, const QVariantList& values) {
    if (error_)
        return std::nullopt;
    QSqlQuery query(gateway_.database());
    error_ = gateway_.run(query, sql, values);
    if (error_)
        return std::nullopt;
    return query;
}

namespace {
std::unique_ptr<Gateway>& Installed() {
    static std::unique_ptr<Gateway> gateway;
    // The connection must close while Qt's SQL drivers are still loaded, not
    // during the static destruction that follows the application's end.
    static const bool cleanupRegistered = [] {
        // Runs when the QCoreApplication is destroyed, which is while the drivers are still
        // loaded.
        qAddPostRoutine([] { Installed().reset(); });
        return true;
    }();
    Q_UNUSED(cleanupRegistered)
    return gateway;
}
} // namespace

Gateway& DbConnection() {
    auto& gateway = Installed();
    // When no gateway is installed, one with default settings is created, so callers always get a
    // Gateway.
    if (!gateway)
        gateway = std::make_unique<Gateway>(ConnectionSettings{});
    return *gateway;
}

void InstallGateway(std::unique_ptr<Gateway> gateway) {
    // The old gateway is destroyed, which closes and unregisters its connection, before the new
    // one is stored.
    Installed().reset();
    Installed() = std::move(gateway);
}

bool HasGateway() {
    return Installed() != nullptr;
}

bool OpenConnection() {
    return DbConnection().open();
}

bool ExecuteSql(const QString& sql, const QVariantList& values) {
    return DbConnection().execute(sql, values);
}

std::optional<QSqlQuery> SelectSql(const QString& sql, const QVariantList& values) {
    return DbConnection().select(sql, values);
}

Gateway::Outcome RunTransaction(const std::function<bool(Transaction&)>& work) {
    return DbConnection().transaction(work);
}

// Unlike ExecuteSql, this returns the error to the caller instead of reporting it. The T-SQL text
// first goes through the dialect's ddl translation.
std::optional<QString> CreateTable(const QString& name, const QString& columns) {
    Gateway& gateway = DbConnection();
    if (!gateway.open())
        return kNotConnected;
    QSqlQuery query(gateway.database());
    return gateway.run(
        query, gateway.dialect().ddl(QStringLiteral("CREATE TABLE %1(%2);").arg(name, columns)),
        {});
}

void DropTable(const QString& name) {
    DropTable(DbConnection(), name);
}

void DropTable(Gateway& gateway, const QString& name) {
    // When the connection does not open, nothing is dropped; the open failure has already been
    // reported.
    if (!gateway.open())
        return;
    QSqlQuery query(gateway.database());
    // A failure is only logged, never reported to the sink.
    if (const auto error = gateway.run(query, QStringLiteral("DROP TABLE %1;").arg(name), {}))
        qCWarning(lcDb).noquote() << "cannot drop table" << name << ":" << *error;
    else
        qCInfo(lcDb).noquote() << "dropped table" << name;
}

// The value binds to the first ?, and conditionValues bind to the placeholders in condition.
// table, field and condition go into the text as given.
std::optional<QString> UpdateField(const QString& table, const QString& field,
                                   const QVariant& value, const QString& condition,
                                   const QVariantList& conditionValues) {
    Gateway& gateway = DbConnection();
    if (!gateway.open())
        return kNotConnected;
    QSqlQuery query(gateway.database());
    return gateway.run(query,
                       QStringLiteral("UPDATE %1 SET %2 =? WHERE %3").arg(table, field, condition),
                       QVariantList{value} + conditionValues);
}
