#include "data/field_text.h"

QString CleanText(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QChar(0));
    qsizetype start = 0;
    qsizetype end = cleaned.size();
    while (start < end && cleaned.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && cleaned.at(end - 1) == QLatin1Char(' '))
        --end;
    return cleaned.mid(start, end - start);
}

QString FieldText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Numbers read back in their plain form: 12.5, 3 (not 3.0).
        return CleanText(QString::number(value.toDouble(), 'g', 15));
    }
    return CleanText(value.toString());
}
