#include "purchasing/purchase_history.h"

#include "data/field_text.h"
#include "data/gateway.h"

#include <QSqlQuery>
#include <algorithm>

std::optional<std::vector<PurchaseLine>> PurchaseHistory(const QString& buyerNumber, int count) {
    count = std::max(count, 5);
    const Dialect& dialect = DbConnection().dialect();
    auto query = SelectSql(
        QStringLiteral("SELECT %1drugname, diskout, quant, storegomla, datee, oksaidaly, okmagzan "
                       "FROM duzozedobuy WHERE storeid = ? ORDER BY storegomla, datee ASC%2")
            .arg(dialect.topPrefix(count), dialect.limitSuffix(count)),
        {buyerNumber});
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

std::optional<QString> SetArrivalMark(const QString& buyerNumber, const QString& drugname,
                                      const QString& warehouseName, bool arrived) {
    return UpdateField(QStringLiteral("duzozedobuy"), QStringLiteral("oksaidaly"),
                       arrived ? QStringLiteral("ok") : QString(QLatin1String("")),
                       QStringLiteral("storeid = ? AND drugname = ? AND storegomla = ?"),
                       {buyerNumber, drugname, warehouseName});
}
