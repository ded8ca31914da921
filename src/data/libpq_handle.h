#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cstring>

struct pg_conn;

// The libpq connection under an open QPSQL connection, or null.
inline pg_conn* LibpqHandle(const QSqlDatabase& database) {
    if (!database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // Qt names the type by libpq's struct tag or by its typedef, depending on the version.
    if (!handle.isValid() || (std::strcmp(handle.typeName(), "PGconn*") != 0 &&
                              std::strcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.constData());
}
