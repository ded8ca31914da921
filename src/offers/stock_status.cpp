/*
 * Reads and edits a warehouse's offers in duzozedoopera. ListStockStatus lists the warehouse's
 * offers with a positive quantity in its governorate, each beside the summed quantity of the
 * duzozedobuy order lines for the same store and drug. StockRatioText turns such an offered and
 * reserved pair into a whole-percent text. SetOfferQuantity rewrites the quantity of one of the
 * warehouse's offers. Every value reaches the server as a bound parameter.
 */
#include "offers/stock_status.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"

#include <cmath>

StoreResult<std::vector<StockRow>> ListStockStatus(Gateway& gateway,
                                                   const ActingMember& warehouse) {
    // The correlated subquery sums the order lines per drug; SUM over no lines yields NULL, which
    // the header gives as an empty reserved text. The two bound values fill storeid and mohafaza
    // in that order.
    auto query = gateway.select(
        QStringLiteral("SELECT drugname, quant, (SELECT SUM(duzozedobuy.quant) FROM duzozedobuy "
                       "WHERE duzozedobuy.storeidm=duzozedoopera.storeid "
                       "AND duzozedobuy.drugname=duzozedoopera.drugname) rrr "
                       "FROM duzozedoopera WHERE duzozedoopera.storeid=? "
                       "AND duzozedoopera.mohafaza=? AND duzozedoopera.quant>0 "
                       "ORDER BY duzozedoopera.quant"),
        {warehouse.number, warehouse.governorate});
    if (!query)
        return std::nullopt;
    std::vector<StockRow> rows;
    while (query->next()) {
        rows.push_back(
            {FieldText(query->value(0)), FieldText(query->value(1)), FieldText(query->value(2))});
    }
    return rows;
}

QString StockRatioText(double offered, double reserved) {
    // The negated test also turns away a NaN offered quantity, because every comparison with NaN
    // is false.
    if (!(offered > 0))
        return {};
    // Multiplying before dividing keeps whole ratios whole: 29 of 100 is 29, not 28.
    const double ratio = std::trunc(reserved * 100.0 / offered);
    // A non-finite ratio, such as one from a NaN reserved quantity, is shown as 0%.
    return QString::number(std::isfinite(ratio) ? ratio : 0.0, 'f', 0) + QLatin1Char('%');
}

StoreResult<> SetOfferQuantity(Gateway& gateway, const ActingMember& warehouse,
                               const QString& drugName, double quantity) {
    // The WHERE clause has no governorate test, so every row of this warehouse for that drug takes
    // the new quantity.
    return Succeeded(gateway.execute(
        QStringLiteral("UPDATE duzozedoopera SET quant=? WHERE drugname=? AND storeid=?"),
        {quantity, drugName, warehouse.number}));
}
