#include "util/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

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
    // The digits are gathered and converted in one go, so that the result is the double
    // nearest the decimal text: "1234.56" reads as the same double every time it is
    // shown and read back.
    std::string digits;
    bool negative = false;
    bool signSeen = false;
    bool digitSeen = false;
    bool pointSeen = false;
    bool wholeAboveZero = false;
    for (const QChar c : text) {
        if (IsSkippedBlank(c))
            continue;
        if (IsAsciiDigit(c)) {
            digits += static_cast<char>(c.unicode());
            wholeAboveZero = wholeAboveZero || (!pointSeen && c != QLatin1Char('0'));
            digitSeen = true;
        } else if (c == QLatin1Char('.') && !pointSeen) {
            digits += '.';
            pointSeen = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !signSeen && !digitSeen &&
                   !pointSeen) {
            negative = c == QLatin1Char('-');
            signSeen = true;
        } else {
            break;
        }
    }
    if (!digitSeen)
        return 0.0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::fixed);
    // Beyond the range of a double: the largest one; below its smallest step: zero.
    if (error == std::errc::result_out_of_range)
        value = wholeAboveZero ? std::numeric_limits<double>::max() : 0.0;
    return negative ? -value : value;
}

QString NumberText(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // A single-precision value (a REAL column, the catalogue) has the shortest digits
    // that read back as that float: 12.3, not the 12.3000001907349 of its widening.
    if (std::fabs(value) <= std::numeric_limits<float>::max() &&
        static_cast<double>(static_cast<float>(value)) == value) {
        std::array<char, 64> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       static_cast<float>(value), std::chars_format::fixed);
        return QString::fromLatin1(digits.data(), end.ptr - digits.data());
    }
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

QString MoneyText(double pounds) {
    return NumberText(RoundHalfEven(pounds, 2));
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
