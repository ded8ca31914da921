#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class Gateway;

// A server-enforced marketplace on PostgreSQL (set up by sql/server_enforced.sql): each
// member logs in as its own role and the server decides what it may read and change.

// The login role of an account number.
QString MemberRole(const QString& accountNumber);

// Whether the server behind an open PostgreSQL connection (direct or through ODBC) is set
// up that way; asked of
// the server itself, never of the desk's settings.
bool IsServerEnforced(Gateway& gateway);

// Opens the gateway unless it is open and tells whether its server enforces the rights, for
// a store that works differently there; nothing when it cannot be opened (reported).
std::optional<bool> OpenedServerEnforced(Gateway& gateway);

// The one value of a call of the server's own function ("SELECT rukna.f(?, ?)"); nothing
// when the call failed (reported by the gateway).
std::optional<QVariant> CallServerFunction(Gateway& gateway, const QString& call,
                                           const QVariantList& values = {});

// The SCRAM-SHA-256 verifier of a role's password, computed here by libpq so that the
// password itself never reaches the server in the text of a statement. Needs an open
// PostgreSQL connection (any login).
std::optional<QString> ScramVerifier(const QSqlDatabase& database, const QString& role,
                                     const QString& password);
