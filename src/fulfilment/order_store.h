#pragma once

#include "data/store_result.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

struct ActingMember;
class Gateway;

// One order line as the lines grids show it, every value as text.
struct OrderLine {
    QString drugname;
    QString diskout;
    QString quant;
    QString storecut; // the pharmacy's name as its basket wrote it
    QString datee;    // "YYMMDD"
    QString okmagzan; // the warehouse's executed mark: "ok" or empty
    QString storeid;  // the pharmacy's account number
};

// Which order lines a list shows: a condition on duzozedobuy and its bound values.
struct OrderLineFilter {
    QString condition; // empty for every line
    QVariantList values;
};

OrderLineFilter EveryOrderLine();
// Every line addressed to the warehouse, new or prepared.
OrderLineFilter WarehouseLines(const ActingMember& warehouse);
// A pharmacy's lines to the warehouse that are not prepared yet, in the gateway's dialect.
OrderLineFilter UnpreparedLines(const Gateway& gateway, const ActingMember& warehouse,
                                const QString& pharmacy);
// The lines of one batch: a pharmacy's lines to the warehouse under one preparation number.
OrderLineFilter BatchLines(const ActingMember& warehouse, const QString& pharmacy,
                           const QString& number);
// The warehouse's lines ordered on or after a date ("YYMMDD").
OrderLineFilter WarehouseLinesSince(const ActingMember& warehouse, const QString& firstDate);

// Hands each line to the visitor, by pharmacy name. Every line is the operator's list: on
// a server-enforced marketplace the server hands it to the operator only.
StoreResult<> ReadOrderLines(Gateway& gateway, const OrderLineFilter& filter,
                             const std::function<void(OrderLine&&)>& visit);

// The pharmacies with new lines for a warehouse, or its batches in preparation.
enum class PharmacyView { NewOrders, InPreparation };

struct PharmacyOrders {
    QString storeid;  // the pharmacy's account number (its mobile number)
    QString name;     // from the pharmacy's account
    QString address;  // from the pharmacy's account
    QString oknumber; // the batch's preparation number; empty for new lines
    double value = 0; // quant x price after the discount, of this warehouse's lines only
};

// One row per pharmacy (new lines) or per pharmacy and preparation number (batches),
// the oldest first.
StoreResult<std::vector<PharmacyOrders>>
ReadPharmacyOrders(Gateway& gateway, const ActingMember& warehouse, PharmacyView view);

// Stamps every line of the pharmacy to the warehouse that is unprepared at this
// moment, also lines that arrived after a list was shown, with the preparation number.
StoreResult<> PreparePharmacy(Gateway& gateway, const ActingMember& warehouse,
                              const QString& pharmacy, const QString& number);

// Sets or clears the executed mark of the warehouse's lines of one drug for one pharmacy.
StoreResult<> SetExecutedMark(Gateway& gateway, const ActingMember& warehouse,
                              const OrderLine& line, bool executed);

struct PharmacyContact {
    QString storeadress;
    QString storeid;
};
// The address and number of a pharmacy's account: empty texts when there is no
// such account.
StoreResult<PharmacyContact> ReadPharmacyContact(Gateway& gateway, const QString& pharmacy);

// Empties the order and offer tables in one transaction; accounts and surplus stay. On a
// server-enforced marketplace only the operator may, through the server's function.
StoreResult<> ClearAllTrade(Gateway& gateway);
