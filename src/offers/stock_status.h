#pragma once

#include "data/store_result.h"

#include <QString>
#include <vector>

struct ActingMember;
class Gateway;

// One offer of a warehouse against what its customers ordered of it.
struct StockRow {
    QString drugname;
    QString offered;  // the quantity offered
    QString reserved; // the sum of all order lines for it; empty when there are none
};

// The warehouse's offers in its current governorate with a positive quantity, smallest
// quantity first, each with its reserved total.
StoreResult<std::vector<StockRow>> ListStockStatus(Gateway& gateway, const ActingMember& warehouse);

// The reserved quantity as a whole percentage of the offered one, the fraction
// dropped, followed by "%"; empty when nothing is offered.
QString StockRatioText(double offered, double reserved);

// Sets the quantity of the warehouse's own offer for the drug (keyed by its account
// number).
StoreResult<> SetOfferQuantity(Gateway& gateway, const ActingMember& warehouse,
                               const QString& drugName, double quantity);
