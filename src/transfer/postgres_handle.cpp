#include "transfer/postgres_handle.h"

#include <QSqlDriver>
#include <QVariant>

PGconn* PostgresHandle(const QSqlDatabase& db) {
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver registers the type under libpq's struct name (PGconn is pg_conn).
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

QString PostgresError(PGconn* connection) {
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}
