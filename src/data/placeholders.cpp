/*
 * Joins count copies of the group with commas; a count of zero gives an empty text.
 */
#include "data/placeholders.h"

#include <QStringList>

QString Placeholders(qsizetype count, const QString& group) {
    QStringList groups;
    groups.fill(group, count);
    return groups.join(QLatin1Char(','));
}
