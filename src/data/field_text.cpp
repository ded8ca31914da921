#include "data/field_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A surrogate without its pair: half of a character, as a cut at a length limit leaves.
bool IsHalfCharacter(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}
} // namespace

QString CleanText(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QChar(0));
    // Each server would store a half character as another text: it goes.
    if (std::any_of(cleaned.cbegin(), cleaned.cend(), [](QChar c) { return c.isSurrogate(); })) {
        QString whole;
        whole.reserve(cleaned.size());
        for (qsizetype i = 0; i < cleaned.size(); ++i) {
            if (!IsHalfCharacter(cleaned, i))
                whole += cleaned.at(i);
        }
        cleaned = whole;
    }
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

bool FitsRealColumn(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}
