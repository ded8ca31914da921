#include "offers/stock_status.h"

#include "data/field_text.h"
#include "data/gateway.h"
#include "offers/offer_store.h"
#include "session/current_account.h"

#include <cmath>

std::vector<StockRow> ListStockStatus() {
    std::vector<StockRow> rows;
    auto query = SelectSql(
        QStringLiteral("SELECT drugname, quant, (SELECT SUM(duzozedobuy.quant) FROM duzozedobuy "
                       "WHERE duzozedobuy.storeidm=duzozedoopera.storeid "
                       "AND duzozedobuy.drugname=duzozedoopera.drugname) rrr "
                       "FROM duzozedoopera WHERE duzozedoopera.storeid=? "
                       "AND duzozedoopera.mohafaza=? AND duzozedoopera.quant>0 "
                       "ORDER BY duzozedoopera.quant"),
        {OwnStoreId(), CurrentAccount.mohafaza});
    if (!query)
        return rows;
    while (query->next()) {
        rows.push_back(
            {FieldText(query->value(0)), FieldText(query->value(1)), FieldText(query->value(2))});
    }
    return rows;
}

QString StockRatioText(double offered, double reserved) {
    if (!(offered > 0))
        return {};
    // Multiplying before dividing keeps whole ratios whole: 29 of 100 is 29, not 28.
    const double ratio = std::trunc(reserved * 100.0 / offered);
    return QString::number(std::isfinite(ratio) ? ratio : 0.0, 'f', 0) + QLatin1Char('%');
}

bool SetOfferQuantity(const QString& drugName, double quantity) {
    return ExecuteSql(
        QStringLiteral("UPDATE duzozedoopera SET quant=? WHERE drugname=? AND storeid=?"),
        {quantity, drugName, OwnStoreId()});
}
