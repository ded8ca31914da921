/*
 * Maps a database table's columns to three kinds (Integer, Real, Text) with lower-cased names,
 * renders a row as "name=value" text, and converts REAL values between single precision, text and
 * double. TableColumns reads the field list from the connection's record for the table.
 * DescribeRow pairs columns with cells by position and formats Real cells with RealText.
 * RealAsDouble goes through that same shortest text, so the double it returns matches the text a
 * reader sees rather than the float's full binary expansion.
 */
#include "transfer/table_rows.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
// Bool and every char and integer width become Integer, and only Float and Double become Real. Any
// other type, such as dates, strings, byte arrays or an unknown type, falls back to Text.
ColumnKind KindOf(const QMetaType& type) {
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ColumnKind::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return ColumnKind::Real;
    default:
        return ColumnKind::Text;
    }
}
} // namespace

Columns TableColumns(const QSqlDatabase& db, const QString& table) {
    const QSqlRecord record = db.record(table);
    Columns columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns.push_back({record.fieldName(i).toLower(), KindOf(record.field(i).metaType())});
    return columns;
}

bool IsPlainIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString DescribeRow(const Columns& columns, const Row& row) {
    QStringList values;
    // Stops at the shorter of the two, so extra cells or extra columns are skipped instead of
    // being read out of range.
    for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) {
        const Cell& cell = row[i];
        QString value;
        // Null is tested first, so the integer, real and text members of a null cell are never
        // shown.
        if (cell.null)
            value = QStringLiteral("NULL");
        else if (columns[i].kind == ColumnKind::Integer)
            value = QString::number(cell.integer);
        else if (columns[i].kind == ColumnKind::Real)
            value = QString::fromStdString(RealText(cell.real));
        else
            value = QLatin1Char('\'') + QString::fromUtf8(cell.text) + QLatin1Char('\'');
        values.append(columns[i].name + QLatin1Char('=') + value);
    }
    return values.join(QStringLiteral(", "));
}

std::string RealText(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    // With no format given, to_chars writes the shortest text that reads back as the same float;
    // for example, 0.1f gives "0.1". The 32-byte buffer is longer than any such text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double RealAsDouble(float value) {
    if (!std::isfinite(value))
        return value;
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Starts from the plain widening, so a text that fails to parse still leaves a close value.
    // For example, 0.1f widens to 0.100000001490116…, but parsing its text "0.1" gives the double
    // 0.1.
    double result = value;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

std::optional<float> RealFromDouble(double value) {
    const auto single = static_cast<float>(value);
    // The cast gives infinity only when a finite double lies beyond the float range (for example,
    // 1e39), and that case alone is refused. An infinite or NaN input passes through unchanged.
    if (std::isinf(single) && std::isfinite(value))
        return std::nullopt;
    return single;
}
