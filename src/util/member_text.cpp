/*
 * Cleans member-entered text code point by code point after CleanText, and tests text for any
 * letter or digit.
 */
#include "util/member_text.h"

#include "data/field_text.h"

#include <QStringView>

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool IsDropped(char32_t c) {
    // The two joiners are themselves format characters, so they must be let through before the
    // category test.
    if (c == kZeroWidthNonJoiner || c == kZeroWidthJoiner)
        return false;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

QString CleanMemberText(const QString& text) {
    // CleanText has already dropped NULs and half characters, so every code point is whole.
    const QString whole = CleanText(text);
    QString cleaned;
    cleaned.reserve(whole.size());
    for (const char32_t c : QStringView(whole).toUcs4()) {
        // Spaces are tested first, so a tab or line break becomes a space instead of being dropped
        // as a control.
        if (QChar::isSpace(c))
            cleaned += QLatin1Char(' ');
        else if (!IsDropped(c))
            cleaned += QStringView(QChar::fromUcs4(c));
    }
    return cleaned.trimmed();
}

bool HasLetterOrDigit(const QString& text) {
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            return true;
    }
    return false;
}
