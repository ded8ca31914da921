#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The width of drugname in the offer table: longer names are refused before they
// reach the server, the same on every backend.
inline constexpr int kDrugNameWidth = 30;

// The logged-in warehouse's number as its offers carry it in storeid.
QString OwnStoreId();

class Transaction;

// Inside a transaction that replaces offer rows of the warehouse: waits for any other
// such transaction of the same warehouse to end and holds the next one off until this
// one ends, so that two desks publishing the same drug at once leave one row. The lock
// is the warehouse's account row; false when the statement failed.
bool LockWarehouseOffers(Transaction& tx, const QString& storeid);

enum class PublishOutcome { Published, NameTooLong, Failed };

// Replaces the logged-in warehouse's offer for the drug (name trimmed) with a fresh
// row of today's date, the account's name, governorate and district, and the default
// minimum. Delete and insert run in one transaction: a failure, reported with the
// driver's description, leaves the old offer in place.
PublishOutcome PublishOffer(const QString& drugName, double price, double discount,
                            double quantity);

// One offer row of the logged-in warehouse as its list shows it.
struct OwnOffer {
    QString dates;
    QString minimum;
    QString diskout;
    QString price;
    QString drugname;
    QStringList cells() const { return {dates, minimum, diskout, price, drugname}; }
};

// The logged-in warehouse's offers, in the order the server returns them.
std::vector<OwnOffer> ListOwnOffers();
// Deletes the logged-in warehouse's offer for the drug; false (reported) on failure.
bool DeleteOwnOffer(const QString& drugName);
