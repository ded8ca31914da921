#pragma once

#include <QString>
#include <QVariant>

// Removes every NUL character, every half of a character (a surrogate without its
// pair) and the blanks (spaces only) at both ends; quotes stay.
QString CleanText(const QString& text);
// A value read from a query as cleaned text; a null value gives the empty text.
QString FieldText(const QVariant& value);
// True when the number fits the REAL columns of the shared tables (single precision on
// PostgreSQL and SQL Server): a larger one is refused before it reaches the server.
bool FitsRealColumn(double value);
