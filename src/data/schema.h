#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Gateway;

// One shared table: its name and the statements (T-SQL, translated by the
// dialect) that create it, columns in their fixed order.
struct TableDefinition {
    QString name;
    QStringList statements;
};

const TableDefinition& AccountTable();
const TableDefinition& OfferTable();
const TableDefinition& OrderTable();
const TableDefinition& SurplusTable();

// An index that serves the screens' filters and changes no result.
struct IndexDefinition {
    QString name;
    QString table;
    QString columns;
    // Where the server builds the index its own way: the statement that builds it and
    // the query that finds it (one row when it exists or cannot be built).
    QString createStatement{};
    QString lookupStatement{};
};

// Every index of the schema.
const std::vector<IndexDefinition>& SchemaIndexes();
// The indexes of the schema and those the connection's server adds of its own.
std::vector<IndexDefinition> DatabaseIndexes(Gateway& gateway);
// The indexes the database lacks, in the order of DatabaseIndexes().
std::vector<IndexDefinition> MissingIndexes(Gateway& gateway);
// Creates the index unless it exists; the error description when it could not.
std::optional<QString> CreateIndex(Gateway& gateway, const IndexDefinition& index);

// Builds the indexes that an older database lacks (its tables may be large). The
// default creates them on the gateway's own connection and lets a failure pass (an
// index costs speed only); the program shows a progress window instead.
using IndexBuilder =
    std::function<void(Gateway& gateway, const std::vector<IndexDefinition>& missing)>;
// An empty builder restores the default.
void SetIndexBuilder(IndexBuilder builder);

// Creates the tables that are missing (with their indexes), adds the password-hash
// column to an account table made by an older client, and has the index builder add
// the indexes that existing tables lack, touching no row.
// The error description when it could not.
std::optional<QString> EnsureSchema(Gateway& gateway);

// Drop and re-create one table, showing its message. The error description when a
// statement failed.
std::optional<QString> CreateAccountTable(Gateway& gateway);
std::optional<QString> CreateOfferTable(Gateway& gateway);
std::optional<QString> CreateOrderTable(Gateway& gateway);
std::optional<QString> CreateSurplusTable(Gateway& gateway);
