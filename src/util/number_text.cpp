#include "util/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
bool IsSkippedBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}
bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

double ReadNumber(QStringView text) {
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 1.0;
    bool negative = false;
    bool signSeen = false;
    bool digitSeen = false;
    bool pointSeen = false;
    for (const QChar c : text) {
        if (IsSkippedBlank(c))
            continue;
        if (IsAsciiDigit(c)) {
            const int digit = c.unicode() - '0';
            if (pointSeen) {
                scale /= 10.0;
                fraction += digit * scale;
            } else {
                whole = whole * 10.0 + digit;
            }
            digitSeen = true;
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !signSeen && !digitSeen &&
                   !pointSeen) {
            negative = c == QLatin1Char('-');
            signSeen = true;
        } else {
            break;
        }
    }
    // More than 308 digits overflow a double: such a number reads as the largest one.
    const double value = std::min(whole + fraction, std::numeric_limits<double>::max());
    return negative ? -value : value;
}

QString NumberText(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, as a double holds them, without an exponent.
    const int integerDigits =
        value == 0 ? 1
                   : std::max(1, static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1);
    QString text = QString::number(value, 'f', std::max(0, 15 - integerDigits));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

double RoundHalfEven(double value, int decimals) {
    const double factor = std::pow(10.0, decimals);
    // The decimal text of the value decides the tie, not its binary expansion:
    // 52.25 rounds to 52.2 although 52.25 * 10 is a hair above or below 522.5.
    const double scaled = std::stod(QString::number(value * factor, 'f', 6).toStdString());
    return std::nearbyint(scaled) / factor; // the default rounding mode is to nearest even
}

bool IsMobileNumber(const QString& text) {
    const QString candidate = QLatin1Char('0') + text.right(10);
    if (candidate.size() != 11)
        return false;
    const QString prefix = candidate.left(3);
    if (prefix != QLatin1String("010") && prefix != QLatin1String("011") &&
        prefix != QLatin1String("012") && prefix != QLatin1String("015"))
        return false;
    bool isNumber = false;
    text.trimmed().toDouble(&isNumber);
    return isNumber;
}
