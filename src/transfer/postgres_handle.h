#pragma once

#include <QSqlDatabase>
#include <libpq-fe.h>

// The libpq connection under a Qt PostgreSQL connection, so that COPY runs in the
// same session and transaction as the Qt statements; null for other drivers.
PGconn* PostgresHandle(const QSqlDatabase& db);

// libpq's message of the connection's last failure, trimmed.
QString PostgresError(PGconn* connection);
