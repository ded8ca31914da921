#pragma once

#include "data/connection_settings.h"
#include "data/dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class Transaction;

// The one shared database connection of the program. It opens on the first
// statement and stays open; a connection that the server dropped is reopened by
// the next statement. Every value reaches the server as a bound parameter ("?" in
// the text). Each failure reaches the error sink exactly once, with the driver's
// description; the sink is the message box unless a caller sets another.
class Gateway {
public:
    using ErrorSink = std::function<void(const QString& description)>;

    explicit Gateway(ConnectionSettings settings, QString connectionName = QStringLiteral("rukna"));
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    const ConnectionSettings& settings() const { return settings_; }
    const Dialect& dialect() const { return *dialect_; }
    void setErrorSink(ErrorSink sink) { sink_ = std::move(sink); }
    const ErrorSink& errorSink() const { return sink_; }
    void reportError(const QString& description) const;

    // Opens the connection unless it is open; reports a failure. On a server-enforced
    // marketplace the tables belong to the database owner and are left as they are.
    bool open();
    bool isOpen() const;
    void close();

    // Runs one statement; reports a failure (two messages when the connection
    // cannot be opened: the open failure, then the statement's).
    bool execute(const QString& sql, const QVariantList& values = {}, int* rowsAffected = nullptr);
    // Runs one query and hands back its rows, forward only; reports a failure.
    std::optional<QSqlQuery> select(const QString& sql, const QVariantList& values = {});

    enum class Outcome { Committed, Refused, Failed };
    // Runs the work in one transaction: committed when it returns true, rolled back
    // when it returns false (Refused) or when a statement failed (Failed, reported once).
    Outcome transaction(const std::function<bool(Transaction&)>& work);

    // Runs a statement without reporting; the error description on failure.
    std::optional<QString> run(QSqlQuery& query, const QString& sql, const QVariantList& values);
    QSqlDatabase database() const;

    // Whether the server decides who may read and change what (each member logs in as its
    // own role); asked of the server when the connection opened, false before that.
    bool serverEnforced() const { return serverEnforced_; }
    // The table of every offer's drug name with its folded spelling, where the server keeps
    // one (data/name_dictionary.h); found when the connection opened, empty before that.
    const QString& nameDictionary() const { return nameDictionary_; }

private:
    void afterFailure();

    ConnectionSettings settings_;
    QString connectionName_;
    std::unique_ptr<Dialect> dialect_;
    ErrorSink sink_;
    bool inTransaction_ = false;
    bool serverEnforced_ = false;
    QString nameDictionary_;
};

// The statements of one transaction; the first failure is kept for the report.
class Transaction {
public:
    explicit Transaction(Gateway& gateway) : gateway_(gateway) {}
    const Dialect& dialect() const { return gateway_.dialect(); }
    bool execute(const QString& sql, const QVariantList& values = {}, int* rowsAffected = nullptr);
    std::optional<QSqlQuery> select(const QString& sql, const QVariantList& values = {});
    const std::optional<QString>& error() const { return error_; }

private:
    Gateway& gateway_;
    std::optional<QString> error_;
};

// Opens a Qt SQL connection of that name to the database of the settings, leaving its
// tables as they are (Gateway::open also brings the schema up to date). readOnly opens
// a SQLite file read-only. The driver's error description on failure.
std::optional<QString> OpenDatabaseConnection(const ConnectionSettings& settings,
                                              const QString& connectionName, bool readOnly = false);

// The driver's description of a failure, as the error sink shows it.
QString ErrorText(const QSqlError& error);

// The program-wide connection. Installing one replaces (and closes) the previous one.
Gateway& DbConnection();
void InstallGateway(std::unique_ptr<Gateway> gateway);
bool HasGateway();

// The gateway's operations on the program-wide connection.
bool OpenConnection();
bool ExecuteSql(const QString& sql, const QVariantList& values = {});
std::optional<QSqlQuery> SelectSql(const QString& sql, const QVariantList& values = {});
Gateway::Outcome RunTransaction(const std::function<bool(Transaction&)>& work);
// Table maintenance; the error description goes back to the caller.
std::optional<QString> CreateTable(const QString& name, const QString& columns);
void DropTable(const QString& name);
void DropTable(Gateway& gateway, const QString& name);
std::optional<QString> UpdateField(const QString& table, const QString& field,
                                   const QVariant& value, const QString& condition,
                                   const QVariantList& conditionValues = {});
