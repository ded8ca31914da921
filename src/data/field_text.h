#pragma once

#include <QString>
#include <QVariant>

// Removes every NUL character and the blanks (spaces only) at both ends; quotes stay.
QString CleanText(const QString& text);
// A value read from a query as cleaned text; a null value gives the empty text.
QString FieldText(const QVariant& value);
