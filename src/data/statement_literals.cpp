/*
 * Inlines bound values into a statement's text. WithLiterals walks the statement one character at
 * a time and copies quoted parts and "--" comments unchanged. It replaces each remaining "?" in
 * turn with the next value, formatted by Literal through the driver.
 */
#include "data/statement_literals.h"

#include <QSqlDriver>
#include <QSqlField>

namespace {

// Byte arrays keep their type, so the driver writes them as binary literals. Every other value
// goes in as a string, so 5 becomes a quoted '5'.
QString Literal(const QVariant& value, const QSqlDriver& driver) {
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType().id() == QMetaType::QByteArray) {
        QSqlField field(QStringLiteral("v"), value.metaType());
        field.setValue(value);
        return driver.formatValue(field);
    }
    QSqlField field(QStringLiteral("v"), QMetaType(QMetaType::QString));
    field.setValue(value.toString());
    return driver.formatValue(field);
}

// Where the quoted part that starts at from ends (one past its closing quote); a doubled
// quote stays inside.
qsizetype PastQuoted(const QString& sql, qsizetype from, QChar quote) {
    // In 'it''s' the doubled quote is stepped over. An unterminated quote runs to the end of the
    // text, which is then copied whole.
    qsizetype at = from + 1;
    while (at < sql.size()) {
        if (sql.at(at) == quote) {
            if (at + 1 < sql.size() && sql.at(at + 1) == quote) {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return at;
}

} // namespace

QString WithLiterals(const QString& sql, const QVariantList& values, const QSqlDriver& driver) {
    QString text;
    text.reserve(sql.size() + 16 * values.size());
    qsizetype next = 0;
    qsizetype at = 0;
    while (at < sql.size()) {
        const QChar c = sql.at(at);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = PastQuoted(sql, at, c);
            text += QStringView(sql).sliced(at, end - at);
            at = end;
        } else if (c == QLatin1Char('-') && at + 1 < sql.size() &&
                   sql.at(at + 1) == QLatin1Char('-')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), at);
            end = end < 0 ? sql.size() : end;
            text += QStringView(sql).sliced(at, end - at);
            at = end;
        } else if (c == QLatin1Char('?') && next < values.size()) {
            text += Literal(values.at(next++), driver);
            ++at;
        } else {
            text += c;
            ++at;
        }
    }
    return text;
}
