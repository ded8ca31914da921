/*
 * Reads and updates the member's order lines in duzozedobuy, and every statement is filtered by
 * the buyer's number. PurchaseHistory lists the lines, PurchaseSavings totals the discount savings
 * for two periods, and SetArrivalMark writes the member's arrival mark. Each function returns
 * nothing when the gateway's statement fails.
 */
#include "purchasing/purchase_history.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/basket_store.h"
#include "util/clock.h"

#include <QSqlQuery>
#include <algorithm>

StoreResult<std::vector<PurchaseLine>> PurchaseHistory(Gateway& gateway, const ActingMember& buyer,
                                                       int count) {
    // The count is raised to at least 5, so a count of 2, 0 or a negative number asks for 5 rows.
    count = std::max(count, 5);
    const Dialect& dialect = gateway.dialect();
    // The dialect supplies the row cap in one of two places: the %1 text goes right after SELECT,
    // and the %2 text goes after the ORDER BY.
    auto query = gateway.select(
        QStringLiteral("SELECT %1drugname, diskout, quant, storegomla, datee, oksaidaly, okmagzan "
                       "FROM duzozedobuy WHERE storeid = ? ORDER BY storegomla, datee ASC%2")
            .arg(dialect.topPrefix(count), dialect.limitSuffix(count)),
        {buyer.number});
    if (!query)
        return std::nullopt;
    std::vector<PurchaseLine> lines;
    while (query->next()) {
        lines.push_back(PurchaseLine{FieldText(query->value(0)), FieldText(query->value(1)),
                                     FieldText(query->value(2)), FieldText(query->value(3)),
                                     FieldText(query->value(4)), FieldText(query->value(5)),
                                     FieldText(query->value(6))});
    }
    return lines;
}

StoreResult<PeriodSavings> PurchaseSavings(Gateway& gateway, const ActingMember& buyer,
                                           const QDate& today) {
    // For any day in a month M, the window runs from the first of M minus 11 months up to today,
    // which covers twelve calendar months with M included.
    const QDate monthStart(today.year(), today.month(), 1);
    const auto stamp = [](const QDate& day) { return DateStamp(day.startOfDay()); };
    // Both periods in one pass over the member's lines; the order dates are "YYMMDD" texts,
    // which compare as the dates do.
    auto query = gateway.select(
        QStringLiteral("SELECT SUM(CASE WHEN datee >= ? THEN %1 ELSE 0 END), SUM(%1) "
                       "FROM duzozedobuy WHERE storeid = ? AND datee >= ? AND datee <= ?")
            .arg(DiscountSaving()),
        {stamp(monthStart), buyer.number, stamp(monthStart.addMonths(-11)), stamp(today)});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return PeriodSavings{};
    return PeriodSavings{query->value(0).toDouble(), query->value(1).toDouble()};
}

StoreResult<> SetArrivalMark(Gateway& gateway, const ActingMember& buyer, const QString& drugname,
                             const QString& warehouseName, bool arrived) {
    // The empty text clears the mark. Every line of this member with that drug and warehouse is
    // changed, not only the latest one.
    return Succeeded(
        gateway.execute(QStringLiteral("UPDATE duzozedobuy SET oksaidaly = ? "
                                       "WHERE storeid = ? AND drugname = ? AND storegomla = ?"),
                        {arrived ? QStringLiteral("ok") : QString(QLatin1String("")), buyer.number,
                         drugname, warehouseName}));
}
