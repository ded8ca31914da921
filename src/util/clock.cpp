/*
 * Gives the local time through a replaceable function held in a function-local static, and turns
 * times into compact stamps and stamps into their display form.
 */
#include "util/clock.h"

namespace {
std::function<QDateTime()>& ClockFunction() {
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime Now() {
    const auto& clock = ClockFunction();
    // An empty function falls back to the system clock.
    return clock ? clock() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> clock) {
    ClockFunction() = std::move(clock);
}

QString DateStamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyMMdd"));
}

QString TimeStamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyMMddHHmmss"));
}

QString FormatStamp(const QString& stamp) {
    const auto piece = [&stamp](int from) { return stamp.mid(from, 2); };
    // For example, "240315093045" becomes "24-03-15  09:30". A shorter stamp gives empty pieces.
    return piece(0) + QLatin1Char('-') + piece(2) + QLatin1Char('-') + piece(4) +
           QStringLiteral("  ") + piece(6) + QLatin1Char(':') + piece(8);
}
