#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;

// The statement with its values written in as the connection's driver quotes them, for
// EXPLAIN only (PostgreSQL does not prepare EXPLAIN).
QString WithLiterals(const QSqlDatabase& database, QString sql, const QVariantList& values);
