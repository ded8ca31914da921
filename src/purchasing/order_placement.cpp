#include "purchasing/order_placement.h"

#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/clock.h"

#include <QSqlQuery>
#include <utility>

namespace {

// The widths of the order-line columns that take text from outside.
bool FitsColumns(const ActingMember& buyer, const OrderRequest& request) {
    const std::pair<const QString*, int> fields[] = {
        {&request.warehouseName, 70},   {&buyer.name, 70},       {&buyer.number, 11},
        {&request.warehouseNumber, 11}, {&request.drugname, 70}, {&buyer.governorate, 70},
        {&buyer.district, 70}};
    for (const auto& [text, width] : fields) {
        if (text->size() > width)
            return false;
    }
    return true;
}

// On a server-enforced marketplace the server's own function locks the offer, checks
// stock and terms, and writes the line with the buyer's account as the server knows it.
OrderOutcome PlaceOrderOnServer(Gateway& gateway, const OrderRequest& request,
                                const QDateTime& when, OfferTerms* current) {
    const auto placed =
        CallServerFunction(gateway, QStringLiteral("SELECT rukna.place_order(?, ?, ?, ?, ?, ?, ?)"),
                           {request.warehouseNumber, request.drugname, request.quantity,
                            request.price, request.discount, DateStamp(when), TimeStamp(when)});
    if (!placed)
        return OrderOutcome::Failed;
    const QString word = placed->toString();
    if (word == QLatin1String("placed"))
        return OrderOutcome::Placed;
    if (word == QLatin1String("short_stock"))
        return OrderOutcome::ShortStock;
    if (word == QLatin1String("changed")) {
        auto terms = gateway.select(
            QStringLiteral("SELECT price, diskout FROM duzozedoopera WHERE storeid = ? AND "
                           "drugname = ?"),
            {request.warehouseNumber, request.drugname});
        if (!terms)
            return OrderOutcome::Failed;
        if (current && terms->next())
            *current = OfferTerms{terms->value(0).toDouble(), terms->value(1).toDouble()};
        return OrderOutcome::TermsChanged;
    }
    // Not a pharmacy's login, or values the desk never sends.
    gateway.reportError(QStringLiteral("رفض الخادم الطلب (%1)").arg(word));
    return OrderOutcome::Failed;
}

} // namespace

bool OrdersClosedAt(const QDateTime& when) {
    constexpr int kLastOrderHour = 22;
    return when.time().hour() > kLastOrderHour;
}

OrderOutcome PlaceOrder(Gateway& gateway, const ActingMember& buyer, const OrderRequest& request,
                        const QDateTime& when, OfferTerms* current) {
    if (!FitsColumns(buyer, request))
        return OrderOutcome::TooLong;
    // Where the order is checked depends on what the server enforces.
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return OrderOutcome::Failed;
    if (*enforced)
        return PlaceOrderOnServer(gateway, request, when, current);
    const Dialect& dialect = gateway.dialect();
    const QString unprepared =
        dialect.length(QStringLiteral("COALESCE(oknumber, '0')")) + QStringLiteral(" < 2");
    bool termsChanged = false;
    const auto outcome = gateway.transaction([&](Transaction& tx) {
        // The offer row stays locked until the commit: a second order of the same offer
        // waits here and then sees this one's line in its sum.
        const QString offerSql =
            QStringLiteral(
                "SELECT quant, price, diskout FROM %1 WHERE storeid = ? AND drugname = ?%2")
                .arg(dialect.lockedTable(QStringLiteral("duzozedoopera")),
                     dialect.forUpdateSuffix());
        const QVariantList offerKey{request.warehouseNumber, request.drugname};
        auto offer = tx.select(offerSql, offerKey);
        if (!offer)
            return false;
        bool found = offer->next();
        // A warehouse that republished the offer meanwhile replaced the row waited for:
        // a fresh look finds (and locks) the new one.
        if (!found) {
            offer = tx.select(offerSql, offerKey);
            if (!offer)
                return false;
            found = offer->next();
        }
        const double stock = found ? offer->value(0).toDouble() : 0;
        const OfferTerms terms{found ? offer->value(1).toDouble() : 0,
                               found ? offer->value(2).toDouble() : 0};
        offer->finish();
        if (found && (!SameRealValue(terms.price, request.price) ||
                      !SameRealValue(terms.discount, request.discount))) {
            termsChanged = true;
            if (current)
                *current = terms;
            return false;
        }

        // The pharmacy's basket line goes first, so that the sum below counts whatever
        // became of it: a warehouse may have prepared it a moment ago, and a prepared
        // line stays. A refusal rolls the delete back.
        if (!tx.execute(QStringLiteral("DELETE FROM duzozedobuy WHERE storeidm = ? AND storeid = ? "
                                       "AND drugname = ? AND %1")
                            .arg(unprepared),
                        {request.warehouseNumber, buyer.number, request.drugname}))
            return false;
        auto reserved = tx.select(QStringLiteral("SELECT COALESCE(SUM(quant), 0) FROM duzozedobuy "
                                                 "WHERE storeidm = ? AND drugname = ?"),
                                  {request.warehouseNumber, request.drugname});
        if (!reserved || !reserved->next())
            return false;
        const double others = reserved->value(0).toDouble();
        reserved->finish();
        if (stock < others + request.quantity)
            return false;

        return tx.execute(
            QStringLiteral("INSERT INTO duzozedobuy (storegomla, storecut, storeid, storeidm, "
                           "datee, drugname, diskout, price, mohafaza, markaz, dateelong, "
                           "quant) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {request.warehouseName, buyer.name, buyer.number, request.warehouseNumber,
             DateStamp(when), request.drugname, request.discount, request.price, buyer.governorate,
             buyer.district, TimeStamp(when), request.quantity});
    });
    switch (outcome) {
    case Gateway::Outcome::Committed:
        return OrderOutcome::Placed;
    case Gateway::Outcome::Refused:
        return termsChanged ? OrderOutcome::TermsChanged : OrderOutcome::ShortStock;
    case Gateway::Outcome::Failed:
        break;
    }
    return OrderOutcome::Failed;
}
