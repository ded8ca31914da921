/*
 * Reads and deletes a pharmacy's own order lines in duzozedobuy, split by state through the length
 * of oknumber. ReadLines and ReadSavings take the comparison text. The public functions pass "< 2"
 * for the basket of unprepared lines and "> 2" for prepared lines in delivery. The deletions use
 * the "< 2" test themselves, so they only ever remove basket lines. Line values are computed here
 * from each line's texts with LineValue, while savings are summed on the server with
 * DiscountSaving.
 */
#include "purchasing/basket_store.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/number_text.h"

#include <QSqlQuery>

namespace {

// The state test of an order line: unprepared lines hold "0" (or nothing) in oknumber,
// prepared ones a twelve-digit preparation number.
QString PreparationLength(const Gateway& gateway) {
    // COALESCE maps a NULL oknumber to "0", so such a line has length 1 and counts as basket. A
    // twelve-digit preparation number has length 12 and counts as in delivery.
    return gateway.dialect().length(QStringLiteral("COALESCE(oknumber, '0')"));
}

StoreResult<std::vector<BasketLine>> ReadLines(Gateway& gateway, const QString& stateTest,
                                               const ActingMember& buyer) {
    // The length expression and the comparison are spliced in as text, for example the dialect's
    // length of COALESCE(oknumber, '0') followed by "< 2"; only the buyer's number is bound.
    auto query = gateway.select(
        QStringLiteral("SELECT drugname, price, diskout, quant, storegomla, dateelong, storeid, "
                       "COALESCE(oknumber, '0') FROM duzozedobuy WHERE storeid = ? AND %1 %2 "
                       "ORDER BY dateelong ASC")
            .arg(PreparationLength(gateway), stateTest),
        {buyer.number});
    if (!query)
        return std::nullopt;
    std::vector<BasketLine> lines;
    while (query->next()) {
        // The fields are taken in the same order as the SELECT columns and the BasketLine members.
        BasketLine line{FieldText(query->value(0)), FieldText(query->value(1)),
                        FieldText(query->value(2)), FieldText(query->value(3)),
                        FieldText(query->value(4)), FieldText(query->value(5)),
                        FieldText(query->value(6)), FieldText(query->value(7))};
        // Price 10, quantity 3 and discount 20 give 10 × 3 × 80 × 0.01 = 24.
        line.value =
            LineValue(ReadNumber(line.price), ReadNumber(line.quant), ReadNumber(line.diskout));
        lines.push_back(std::move(line));
    }
    return lines;
}

StoreResult<double> ReadSavings(Gateway& gateway, const QString& stateTest,
                                const ActingMember& buyer) {
    auto query = gateway.select(QStringLiteral("SELECT SUM(%1) FROM duzozedobuy WHERE storeid = ? "
                                               "AND %2 %3")
                                    .arg(DiscountSaving(), PreparationLength(gateway), stateTest),
                                {buyer.number});
    if (!query)
        return std::nullopt;
    return query->next() ? query->value(0).toDouble() : 0.0;
}

} // namespace

// For price 10, quantity 3 and discount 20, the expression yields 10 × 3 × 20 × 0.01 = 6 pounds
// saved.
QString DiscountSaving() {
    // In double precision: REAL columns are single precision on some servers.
    return QStringLiteral("CAST(price AS DOUBLE PRECISION) * quant * diskout * 0.01");
}

double LineValue(double price, double quantity, double discount) {
    return RoundHalfEven(price * quantity * (100 - discount) * 0.01, 1);
}

StoreResult<std::vector<BasketLine>> CurrentOrderLines(Gateway& gateway,
                                                       const ActingMember& buyer) {
    // "< 2" selects lines whose oknumber is "0" or NULL.
    return ReadLines(gateway, QStringLiteral("< 2"), buyer);
}

StoreResult<std::vector<BasketLine>> LinesInDelivery(Gateway& gateway, const ActingMember& buyer) {
    // "> 2" selects lines carrying a preparation number.
    return ReadLines(gateway, QStringLiteral("> 2"), buyer);
}

StoreResult<double> BasketSavings(Gateway& gateway, const ActingMember& buyer) {
    return ReadSavings(gateway, QStringLiteral("< 2"), buyer);
}

StoreResult<double> DeliverySavings(Gateway& gateway, const ActingMember& buyer) {
    return ReadSavings(gateway, QStringLiteral("> 2"), buyer);
}

StoreResult<> DeleteBasketDrug(Gateway& gateway, const ActingMember& buyer,
                               const QString& drugname) {
    // The drug is matched by exact name across all warehouses. The "< 2" test keeps prepared lines
    // of the same drug.
    return Succeeded(gateway.execute(
        QStringLiteral("DELETE FROM duzozedobuy WHERE storeid = ? AND %1 < 2 AND drugname = ?")
            .arg(PreparationLength(gateway)),
        {buyer.number, drugname}));
}

StoreResult<> DeleteBasket(Gateway& gateway, const ActingMember& buyer) {
    // The same "< 2" test limits the deletion to lines no warehouse has prepared.
    return Succeeded(
        gateway.execute(QStringLiteral("DELETE FROM duzozedobuy WHERE storeid = ? AND %1 < 2")
                            .arg(PreparationLength(gateway)),
                        {buyer.number}));
}
