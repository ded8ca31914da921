/*
 * Each value in turn replaces the first question mark still in the text, written as the
 * connection's driver formats a field of that value's type.
 */
#include "support/literal_sql.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>

QString WithLiterals(const QSqlDatabase& database, QString sql, const QVariantList& values) {
    const QSqlDriver* driver = database.driver();
    for (const QVariant& value : values) {
        QSqlField field(QStringLiteral("v"), value.metaType());
        field.setValue(value);
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, driver->formatValue(field));
    }
    return sql;
}
