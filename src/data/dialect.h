#pragma once

#include "data/connection_settings.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The few places where SQL Server, PostgreSQL and SQLite speak differently.
// Statements are written once and ask the dialect for these pieces.
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual Backend backend() const = 0;
    // "TOP n " placed right after SELECT (SQL Server), or empty.
    virtual QString topPrefix(int n) const;
    // " LIMIT n" placed at the end of the statement (PostgreSQL, SQLite), or empty.
    virtual QString limitSuffix(int n) const;
    // Length of a text expression: LEN or LENGTH.
    virtual QString length(const QString& expr) const;
    // Text concatenation of two expressions.
    virtual QString concat(const QString& left, const QString& right) const;
    // A text expression folded for search (util/search_folding.h) by the server, for a
    // LIKE against a pattern folded by the client.
    virtual QString foldedForSearch(const QString& expr) const;
    // The statements that give the server its folding, where the server keeps it in the
    // database (none elsewhere). Each is quick and may fail for want of a right.
    virtual QStringList searchFoldingSetup() const;
    // The dictionary of the offers' drug names where the server keeps one
    // (data/name_dictionary.h): its name, the statement that builds it (long on a large
    // table, so it goes with the indexes an older database lacks), and a query that gives
    // one row when it is complete or this server cannot build it.
    struct ServerIndex {
        QString name;
        QString create;
        QString presentOrImpossible;
    };
    virtual std::optional<ServerIndex> nameDictionary() const;
    // The statements that make the server announce each change of the order lines on the
    // channel of the warehouse they are addressed to (OrderChannel), where the server can;
    // none elsewhere. Each checks for itself and may fail for want of a right: the desks
    // then look for new orders by polling.
    virtual QStringList orderNotificationSetup() const;
    // The table named in the FROM of a SELECT whose rows the transaction locks for update
    // (SQL Server puts the lock hint on the table).
    virtual QString lockedTable(const QString& table) const;
    // Appended to a SELECT that locks its rows until the transaction ends (PostgreSQL).
    virtual QString forUpdateSuffix() const;
    // Starts a transaction that takes the write lock at once where the server locks whole files.
    virtual QString beginTransaction() const;
    // Translates the table creation texts (written in T-SQL) into this dialect.
    virtual QString ddl(const QString& tsql) const;
    // Creates an index unless one of that name exists.
    virtual QString createIndexIfMissing(const QString& name, const QString& table,
                                         const QString& columns) const;
    // A query that gives one row when an index of that name exists, none otherwise.
    virtual QString indexLookup(const QString& name) const;
};

std::unique_ptr<Dialect> MakeDialect(Backend backend);

// The channel on which a shared-login PostgreSQL announces changes of the order lines
// addressed to a warehouse (its account number). A server-enforced one names its channels
// with a secret of its own instead.
QString OrderChannel(const QString& warehouse);

// PostgreSQL's folding of a text expression: the body of the database's rukna_fold.
QString PostgresFoldExpression(const QString& expr);
