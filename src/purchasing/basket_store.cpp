#include "purchasing/basket_store.h"

#include "data/field_text.h"
#include "data/gateway.h"
#include "util/number_text.h"

#include <QSqlQuery>

namespace {

// The state test of an order line: unprepared lines hold "0" (or nothing) in oknumber,
// prepared ones a twelve-digit preparation number.
QString PreparationLength() {
    return DbConnection().dialect().length(QStringLiteral("COALESCE(oknumber, '0')"));
}

std::optional<std::vector<BasketLine>> ReadLines(const QString& stateTest,
                                                 const QString& buyerNumber) {
    auto query = SelectSql(
        QStringLiteral("SELECT drugname, price, diskout, quant, storegomla, dateelong, storeid, "
                       "COALESCE(oknumber, '0') FROM duzozedobuy WHERE storeid = ? AND %1 %2 "
                       "ORDER BY dateelong ASC")
            .arg(PreparationLength(), stateTest),
        {buyerNumber});
    if (!query)
        return std::nullopt;
    std::vector<BasketLine> lines;
    while (query->next()) {
        BasketLine line{FieldText(query->value(0)), FieldText(query->value(1)),
                        FieldText(query->value(2)), FieldText(query->value(3)),
                        FieldText(query->value(4)), FieldText(query->value(5)),
                        FieldText(query->value(6)), FieldText(query->value(7))};
        line.value =
            LineValue(ReadNumber(line.price), ReadNumber(line.quant), ReadNumber(line.diskout));
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

double LineValue(double price, double quantity, double discount) {
    return RoundHalfEven(price * quantity * (100 - discount) * 0.01, 1);
}

std::optional<std::vector<BasketLine>> CurrentOrderLines(const QString& buyerNumber) {
    return ReadLines(QStringLiteral("< 2"), buyerNumber);
}

std::optional<std::vector<BasketLine>> LinesInDelivery(const QString& buyerNumber) {
    return ReadLines(QStringLiteral("> 2"), buyerNumber);
}

bool DeleteBasketDrug(const QString& buyerNumber, const QString& drugname) {
    return ExecuteSql(
        QStringLiteral("DELETE FROM duzozedobuy WHERE storeid = ? AND %1 < 2 AND drugname = ?")
            .arg(PreparationLength()),
        {buyerNumber, drugname});
}

bool DeleteBasket(const QString& buyerNumber) {
    return ExecuteSql(QStringLiteral("DELETE FROM duzozedobuy WHERE storeid = ? AND %1 < 2")
                          .arg(PreparationLength()),
                      {buyerNumber});
}
