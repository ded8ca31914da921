#pragma once

#include <QString>
#include <QVariant>

// Removes every NUL character, every half of a character (a surrogate without its
// pair) and the blanks (spaces only) at both ends; quotes stay.
QString CleanText(const QString& text);
// A value read from a query as cleaned text; a null value gives the empty text. Numbers
// (and texts that are a number in exponent form, as the ODBC driver passes REAL
// columns on) come as plain decimals with the digits they have (see NumberText).
QString FieldText(const QVariant& value);
// True when the number fits the REAL columns of the shared tables (single precision on
// PostgreSQL and SQL Server): a larger one is refused before it reaches the server.
bool FitsRealColumn(double value);
// True when two numbers are the same value of a REAL column: the servers keep single
// precision, so a price read back as 12.300000190734863 is the 12.3 that was shown.
bool SameRealValue(double a, double b);
