#pragma once

#include "data/store_result.h"

#include <QString>
#include <QStringList>
#include <vector>

struct ActingMember;
class Gateway;
class Transaction;

// The width of drugname in the offer table: longer names are refused before they
// reach the server, the same on every backend.
inline constexpr int kDrugNameWidth = 30;

// Inside a transaction that replaces offer rows of the warehouse: waits for any other
// such transaction of the same warehouse to end and holds the next one off until this
// one ends, so that two desks publishing the same drug at once leave one row. The lock
// is the warehouse's account row; false when the statement failed.
bool LockWarehouseOffers(Transaction& tx, const QString& storeid);

enum class PublishOutcome { Published, NameTooLong, Failed };

// Replaces the warehouse's offer for the drug (name trimmed) with a fresh row of today's
// date, the warehouse's name, governorate and district, and the default minimum. Delete
// and insert run in one transaction: a failure, reported with the driver's description,
// leaves the old offer in place.
PublishOutcome PublishOffer(Gateway& gateway, const ActingMember& warehouse,
                            const QString& drugName, double price, double discount,
                            double quantity);

// One offer row of a warehouse as its list shows it.
struct OwnOffer {
    QString dates;
    QString minimum;
    QString diskout;
    QString price;
    QString drugname;
    QStringList cells() const { return {dates, minimum, diskout, price, drugname}; }
};

// The warehouse's offers, in the order the server returns them.
StoreResult<std::vector<OwnOffer>> ListOwnOffers(Gateway& gateway, const ActingMember& warehouse);
// Deletes the warehouse's offer for the drug.
StoreResult<> DeleteOwnOffer(Gateway& gateway, const ActingMember& warehouse,
                             const QString& drugName);
