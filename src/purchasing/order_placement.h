#pragma once

#include "data/acting_member.h"

#include <QDateTime>
#include <QString>

class Gateway;

// An offer the pharmacy orders from, as the search showed it, and the quantity.
struct OrderRequest {
    QString warehouseName;
    QString warehouseNumber;
    QString drugname;
    double discount = 0;
    double price = 0;
    double quantity = 0;
};

// The price and discount of an offer.
struct OfferTerms {
    double price = 0;
    double discount = 0;
};

enum class OrderOutcome {
    Placed,
    ShortStock,   // the offer's stock does not cover the lines reserved on it plus this one
    TermsChanged, // the warehouse changed the price or discount since the pharmacy saw them
    TooLong,      // a value does not fit its column; nothing was sent
    Failed,       // a statement failed (already reported by the gateway)
};

// The largest quantity one order line may ask for.
inline constexpr double kLargestOrderQuantity = 6000;

// Orders close at 23:00 and open again at midnight.
bool OrdersClosedAt(const QDateTime& when);
inline const QString kOrdersClosedMessage =
    QStringLiteral("بعد  الحادية عشرة مساءا لا يمكن عمل طلبيات شراء  ");
// An order refused for the stock.
inline const QString kShortStockMessage = QStringLiteral("رصيد الدواء في المخزن غير كافي");

// Writes the pharmacy's basket line for the offer, replacing its unprepared line for
// the same drug and warehouse. The stock check reads the server's current figures
// inside the same transaction, with the offer row locked, and counts the replaced
// line only once: concurrent orders never reserve more than the warehouse offers.
// The same locked read compares the offer's price and discount with the request's:
// an order is only ever written on the terms the pharmacy saw, and when they changed
// nothing is written and current (when given) receives the terms that hold now.
OrderOutcome PlaceOrder(Gateway& gateway, const ActingMember& buyer, const OrderRequest& request,
                        const QDateTime& when, OfferTerms* current = nullptr);
