#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// How a column's values are compared and carried between backends. REAL columns
// are single precision on SQL Server and PostgreSQL; SQLite keeps 8-byte numbers in
// them, so a value is carried and compared at the column's single precision.
enum class ColumnKind { Integer, Real, Text };

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::Text;
};
using Columns = std::vector<Column>;

// One value of a row in the form it travels in: texts as UTF-8 bytes.
struct Cell {
    bool null = true;
    qint64 integer = 0;
    float real = 0;
    std::string text;
};
using Row = std::vector<Cell>;

// The columns of a table on that connection, in the table's order; empty when the
// table does not exist.
Columns TableColumns(const QSqlDatabase& db, const QString& table);

// A name that can stand in SQL text as it is (letters, digits, '_').
bool IsPlainIdentifier(const QString& name);

// The row's values as a reader sees them: NULL, numbers, texts in quotes.
QString DescribeRow(const Columns& columns, const Row& row);

// The text of a REAL value that reads back as the same single-precision number
// (the shortest such text), and the 8-byte number of that text.
std::string RealText(float value);
double RealAsDouble(float value);
// The single-precision value of an 8-byte number; nullopt when it lies beyond REAL.
std::optional<float> RealFromDouble(double value);
