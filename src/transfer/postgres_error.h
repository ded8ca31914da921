#pragma once

#include <QString>
#include <libpq-fe.h>

// libpq's message of the connection's last failure, trimmed.
inline QString PostgresError(PGconn* connection) {
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}
