/*
 * Counts a warehouse's recent orders from duzozedobuy in two ways: order lines per day and the
 * most-ordered drugs. Both queries share one FROM/WHERE fragment and one bound range from
 * RecentRange, so they cover the same lines: the warehouse's, stamped from kRecentDays−1 days
 * before today through today. OrdersPerDay fills in days without lines with 0, so the chart always
 * gets one entry per day.
 */
#include "offers/warehouse_week.h"

#include "data/acting_member.h"
#include "data/dialect.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/clock.h"

#include <QHash>

namespace {

QDate FirstRecentDay(const QDate& today) {
    // The range counts today, so it goes back kRecentDays−1 days. With 30 days and today on 30
    // January, the first day is 1 January.
    return today.addDays(-(kRecentDays - 1));
}

// Date stamps "YYMMDD" order as text the way their days do (within one century), so the
// range is a plain comparison that the index on the warehouse's lines can serve.
QVariantList RecentRange(const ActingMember& warehouse, const QDate& today) {
    // The order matches the three placeholders of kRecentLines: warehouse number, first stamp,
    // last stamp. Both ends are inclusive.
    return {warehouse.number, DateStamp(QDateTime(FirstRecentDay(today), QTime())),
            DateStamp(QDateTime(today, QTime()))};
}

// The leading and trailing spaces let the fragment sit between the column list and a GROUP BY
// without further padding.
const QString kRecentLines =
    QStringLiteral(" FROM duzozedobuy WHERE storeidm = ? AND datee >= ? AND datee <= ? ");

} // namespace

StoreResult<std::vector<DayOrders>> OrdersPerDay(Gateway& gateway, const ActingMember& warehouse,
                                                 const QDate& today) {
    auto query = gateway.select(QStringLiteral("SELECT datee, COUNT(*)") + kRecentLines +
                                    QStringLiteral("GROUP BY datee"),
                                RecentRange(warehouse, today));
    if (!query)
        return std::nullopt;
    // The keys are the stamp texts the server returns. A day is found only when its DateStamp text
    // equals the stored datee exactly; QHash::value gives 0 for a day with no key.
    QHash<QString, int> counted;
    while (query->next())
        counted.insert(FieldText(query->value(0)), query->value(1).toInt());
    std::vector<DayOrders> days;
    days.reserve(kRecentDays);
    // Exactly kRecentDays entries are produced, oldest first, matching the reserve above.
    for (QDate day = FirstRecentDay(today); day <= today; day = day.addDays(1))
        days.push_back({day, counted.value(DateStamp(QDateTime(day, QTime())))});
    return days;
}

StoreResult<std::vector<DrugOrders>>
TopOrderedDrugs(Gateway& gateway, const ActingMember& warehouse, const QDate& today) {
    const Dialect& dialect = gateway.dialect();
    // The dialect supplies both a prefix and a suffix so the kTopDrugs row cap takes the form its
    // server accepts. Ordering by name after the sum keeps drugs with equal totals in a fixed
    // order.
    auto query = gateway.select(QStringLiteral("SELECT ") + dialect.topPrefix(kTopDrugs) +
                                    QStringLiteral("drugname, SUM(quant)") + kRecentLines +
                                    QStringLiteral("GROUP BY drugname ORDER BY SUM(quant) DESC, "
                                                   "drugname") +
                                    dialect.limitSuffix(kTopDrugs),
                                RecentRange(warehouse, today));
    if (!query)
        return std::nullopt;
    std::vector<DrugOrders> drugs;
    while (query->next())
        drugs.push_back({FieldText(query->value(0)), query->value(1).toDouble()});
    return drugs;
}
