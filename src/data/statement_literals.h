#pragma once

#include <QString>
#include <QVariantList>

class QSqlDriver;

// The statement with each "?" placeholder (outside quoted literals, quoted names and
// comments) replaced by its value as a literal quoted by the driver: a connection that a
// pooler hands from one server session to the next between transactions cannot keep a
// statement prepared on the server. Every non-null value becomes a quoted literal of no
// type, so that the server gives it the type of its place, as it does to the parameter of
// a prepared statement; a null is NULL.
QString WithLiterals(const QString& sql, const QVariantList& values, const QSqlDriver& driver);
