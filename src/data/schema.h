#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

// Creates the tables that are missing, adds the password-hash column to an account
// table made by an older client, and adds the indexes, touching no row.
// The error description when it could not.
std::optional<QString> EnsureSchema(Gateway& gateway);

// Drop and re-create one table on the program-wide connection, showing its message.
// The error description when a statement failed.
std::optional<QString> CreateAccountTable();
std::optional<QString> CreateOfferTable();
std::optional<QString> CreateOrderTable();
std::optional<QString> CreateSurplusTable();
