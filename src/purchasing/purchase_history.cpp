#include "purchasing/purchase_history.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"

#include <QSqlQuery>
#include <algorithm>

StoreResult<std::vector<PurchaseLine>> PurchaseHistory(Gateway& gateway, const ActingMember& buyer,
                                                       int count) {
    count = std::max(count, 5);
    const Dialect& dialect = gateway.dialect();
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

StoreResult<> SetArrivalMark(Gateway& gateway, const ActingMember& buyer, const QString& drugname,
                             const QString& warehouseName, bool arrived) {
    return Succeeded(
        gateway.execute(QStringLiteral("UPDATE duzozedobuy SET oksaidaly = ? "
                                       "WHERE storeid = ? AND drugname = ? AND storegomla = ?"),
                        {arrived ? QStringLiteral("ok") : QString(QLatin1String("")), buyer.number,
                         drugname, warehouseName}));
}
