/*
 * Reads and writes the logged-in warehouse's rows in the offer table, keyed by store id and drug
 * name. PublishOffer locks the warehouse through LockWarehouseOffers, then deletes and inserts
 * within one transaction, so after a publish the drug has one row for that warehouse.
 * ListOwnOffers and DeleteOwnOffer act on the same rows without taking the lock.
 */
#include "offers/offer_store.h"

#include "data/field_text.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "util/clock.h"
#include "util/member_text.h"

QString OwnStoreId() {
    return CleanText(CurrentAccount.storeid);
}

bool LockWarehouseOffers(Transaction& tx, const QString& storeid) {
    const Dialect& dialect = tx.dialect();
    // True when the statement ran; the rows it returns are not looked at.
    return tx
        .select(QStringLiteral("SELECT storeid FROM %1 WHERE storeid = ?%2")
                    .arg(dialect.lockedTable(QStringLiteral("duzozedomydata")),
                         dialect.forUpdateSuffix()),
                {storeid})
        .has_value();
}

PublishOutcome PublishOffer(const QString& drugName, double price, double discount,
                            double quantity) {
    const QString drug = CleanMemberText(drugName);
    // The length is checked on the trimmed name before any server call, so too long a name costs
    // no round trip.
    if (drug.size() > kDrugNameWidth)
        return PublishOutcome::NameTooLong;
    const QString storeid = OwnStoreId();
    const QVariantList row{drug,
                           price,
                           discount,
                           quantity,
                           storeid,
                           DateStamp(Now()).toInt(),
                           CleanText(CurrentAccount.mohafaza),
                           CleanText(CurrentAccount.markaz),
                           CleanText(CurrentAccount.storename.text())};
    const auto outcome = RunTransaction([&](Transaction& tx) {
        // && stops at the first step that fails, so no insert runs after a failed lock or delete.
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

std::vector<OwnOffer> ListOwnOffers() {
    std::vector<OwnOffer> offers;
    auto query = SelectSql(QStringLiteral("SELECT dates,minimum,diskout,price,drugname "
                                          "FROM duzozedoopera WHERE storeid=?"),
                           {OwnStoreId()});
    // A failed query gives an empty list, the same as a warehouse with no offers.
    if (!query)
        return offers;
    while (query->next()) {
        // The column order of the SELECT matches the field order of OwnOffer.
        offers.push_back({FieldText(query->value(0)), FieldText(query->value(1)),
                          FieldText(query->value(2)), FieldText(query->value(3)),
                          FieldText(query->value(4))});
    }
    return offers;
}

bool DeleteOwnOffer(const QString& drugName) {
    return ExecuteSql(QStringLiteral("DELETE FROM duzozedoopera WHERE drugname=? AND storeid=?"),
                      {drugName, OwnStoreId()});
}
