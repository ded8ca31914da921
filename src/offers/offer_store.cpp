#include "offers/offer_store.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/clock.h"
#include "util/member_text.h"

bool LockWarehouseOffers(Transaction& tx, const QString& storeid) {
    const Dialect& dialect = tx.dialect();
    return tx
        .select(QStringLiteral("SELECT storeid FROM %1 WHERE storeid = ?%2")
                    .arg(dialect.lockedTable(QStringLiteral("duzozedomydata")),
                         dialect.forUpdateSuffix()),
                {storeid})
        .has_value();
}

PublishOutcome PublishOffer(Gateway& gateway, const ActingMember& warehouse,
                            const QString& drugName, double price, double discount,
                            double quantity) {
    const QString drug = CleanMemberText(drugName);
    if (drug.size() > kDrugNameWidth)
        return PublishOutcome::NameTooLong;
    const QString& storeid = warehouse.number;
    const QVariantList row{drug,
                           price,
                           discount,
                           quantity,
                           storeid,
                           DateStamp(Now()).toInt(),
                           warehouse.governorate,
                           warehouse.district,
                           warehouse.name};
    const auto outcome = gateway.transaction([&](Transaction& tx) {
        return LockWarehouseOffers(tx, storeid) &&
               tx.execute(
                   QStringLiteral("DELETE FROM duzozedoopera WHERE drugname=? AND storeid=?"),
                   {drug, storeid}) &&
               tx.execute(QStringLiteral("INSERT INTO duzozedoopera(drugname,price,diskout,quant,"
                                         "storeid,dates,mohafaza,markaz,storename) "
                                         "VALUES(?,?,?,?,?,?,?,?,?)"),
                          row);
    });
    return outcome == Gateway::Outcome::Committed ? PublishOutcome::Published
                                                  : PublishOutcome::Failed;
}

StoreResult<std::vector<OwnOffer>> ListOwnOffers(Gateway& gateway, const ActingMember& warehouse) {
    auto query = gateway.select(QStringLiteral("SELECT dates,minimum,diskout,price,drugname "
                                               "FROM duzozedoopera WHERE storeid=?"),
                                {warehouse.number});
    if (!query)
        return std::nullopt;
    std::vector<OwnOffer> offers;
    while (query->next()) {
        offers.push_back({FieldText(query->value(0)), FieldText(query->value(1)),
                          FieldText(query->value(2)), FieldText(query->value(3)),
                          FieldText(query->value(4))});
    }
    return offers;
}

StoreResult<> DeleteOwnOffer(Gateway& gateway, const ActingMember& warehouse,
                             const QString& drugName) {
    return Succeeded(
        gateway.execute(QStringLiteral("DELETE FROM duzozedoopera WHERE drugname=? AND storeid=?"),
                        {drugName, warehouse.number}));
}
