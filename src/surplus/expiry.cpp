/*
 * Turns expiry texts in YYMM form into month counts from January 2000, so that an expiry and
 * today's date can be compared by subtraction. It also sorts board postings by the order the
 * member picks. ShownOrder first reverses the server's order into the board's own, then
 * stable-sorts, so ties keep that order.
 */
#include "surplus/expiry.h"

#include "surplus/surplus_store.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// A text of only digits, of one of the given lengths, as a number.
std::optional<int> DigitsValue(const QString& text, qsizetype shortest, qsizetype longest) {
    const QString digits = text.trimmed();
    if (digits.size() < shortest || digits.size() > longest)
        return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return digits.toInt();
}

// Months since January 2000 of an expiry "YYMM".
std::optional<int> ExpiryMonth(const QString& expire) {
    const auto value = DigitsValue(expire, 3, 4);
    if (!value)
        return std::nullopt;
    const int month = *value % 100;
    if (month < 1 || month > 12)
        return std::nullopt;
    // '2603' gives 26*12+2 = 314, the same number MonthOf gives for any day of March 2026. '501'
    // gives 5*12+0 = 60.
    return *value / 100 * 12 + month - 1;
}

int MonthOf(const QDate& date) {
    return (date.year() - 2000) * 12 + date.month() - 1;
}

constexpr int kUnreadable = std::numeric_limits<int>::max();

} // namespace

ExpiryState ExpiryStateOf(const QString& expire, const QDate& today) {
    const auto month = ExpiryMonth(expire);
    if (!month)
        return ExpiryState::Unknown;
    // With today in March 2026 (314): '2602' is Expired, '2603' through '2606' are Soon, '2607' is
    // Later and '2613' is Unknown.
    const int ahead = *month - MonthOf(today);
    if (ahead < 0)
        return ExpiryState::Expired;
    return ahead <= kSoonMonths ? ExpiryState::Soon : ExpiryState::Later;
}

std::vector<SurplusPosting> ShownOrder(std::vector<SurplusPosting> postings, BoardOrder order) {
    std::reverse(postings.begin(), postings.end());
    switch (order) {
    case BoardOrder::AsRead:
        break;
    case BoardOrder::ByExpiry:
        std::stable_sort(postings.begin(), postings.end(),
                         [](const SurplusPosting& a, const SurplusPosting& b) {
                             // kUnreadable, the largest int, sorts unreadable months after every
                             // real one.
                             return ExpiryMonth(a.expire).value_or(kUnreadable) <
                                    ExpiryMonth(b.expire).value_or(kUnreadable);
                         });
        break;
    case BoardOrder::NewestFirst: {
        // "YYMMDD"; unreadable dates rank below every real one.
        const auto day = [](const SurplusPosting& p) {
            // Six fixed digits compare as numbers in date order, so 260315 ranks above 251231.
            return DigitsValue(p.datee, 6, 6).value_or(-1);
        };
        std::stable_sort(
            postings.begin(), postings.end(),
            [&day](const SurplusPosting& a, const SurplusPosting& b) { return day(a) > day(b); });
        break;
    }
    }
    return postings;
}
