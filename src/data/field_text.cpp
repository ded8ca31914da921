#include "data/field_text.h"

#include "util/number_text.h"

#include <QRegularExpression>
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
        // Numbers read back in their plain form: 12.5, 3 (not 3.0), 12.3 from a REAL
        // column whatever width the driver widened it to, never an exponent.
        return NumberText(value.toDouble());
    }
    const QString text = CleanText(value.toString());
    // The ODBC driver hands REAL columns over as the server's text, which writes large
    // and tiny values with an exponent ("1e+06"): such a text shows as the plain number.
    static const QRegularExpression serverExponent(
        QStringLiteral("^-?[0-9]+(\\.[0-9]+)?e[+-][0-9]+$"));
    if (text.contains(QLatin1Char('e')) && serverExponent.match(text).hasMatch())
        return NumberText(text.toDouble());
    return text;
}

bool FitsRealColumn(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

bool SameRealValue(double a, double b) {
    if (!FitsRealColumn(a) || !FitsRealColumn(b))
        return a == b;
    return static_cast<float>(a) == static_cast<float>(b);
}
