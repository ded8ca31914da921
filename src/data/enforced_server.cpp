/*
 * Answers questions about a PostgreSQL server set up to enforce member rights: whether it is, what
 * its own functions return, and what a password's verifier is. Gateway::open asks IsServerEnforced
 * once and keeps the answer, which OpenedServerEnforced reads back. ScramVerifier reaches past Qt
 * to the libpq connection underneath.
 */
#include "data/enforced_server.h"

#include "data/gateway.h"
#include "data/libpq_handle.h"

#include <libpq-fe.h>

QString MemberRole(const QString& accountNumber) {
    return QStringLiteral("rukna_m_") + accountNumber;
}

bool IsServerEnforced(Gateway& gateway) {
    if (gateway.settings().dialectBackend() != Backend::Postgres || !gateway.isOpen())
        return false;
    QSqlQuery query(gateway.database());
    // A nullopt from run means the statement succeeded, and the schema exists only when it also
    // gives a row, so a failed statement counts as not enforced.
    return gateway.run(query, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'rukna'"),
                       {}) == std::nullopt &&
           query.next();
}

std::optional<bool> OpenedServerEnforced(Gateway& gateway) {
    if (!gateway.open())
        return std::nullopt;
    return gateway.serverEnforced();
}

std::optional<QVariant> CallServerFunction(Gateway& gateway, const QString& call,
                                           const QVariantList& values) {
    auto query = gateway.select(call, values);
    if (!query)
        return std::nullopt;
    // A call that gives no row yields an invalid QVariant, which callers can tell apart from
    // nullopt, a failed call.
    return query->next() ? query->value(0) : QVariant();
}

std::optional<QString> ScramVerifier(const QSqlDatabase& database, const QString& role,
                                     const QString& password) {
    PGconn* connection = LibpqHandle(database);
    if (!connection)
        return std::nullopt;
    char* verifier = PQencryptPasswordConn(connection, password.toUtf8().constData(),
                                           role.toUtf8().constData(), "scram-sha-256");
    // libpq gives null when it cannot compute the verifier; otherwise its buffer is copied into a
    // QString before PQfreemem releases it.
    if (!verifier)
        return std::nullopt;
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}
