#pragma once

#include <QString>
#include <vector>

// One offer of the logged-in warehouse against what its customers ordered of it.
struct StockRow {
    QString drugname;
    QString offered;  // the quantity offered
    QString reserved; // the sum of all order lines for it; empty when there are none
};

// The logged-in warehouse's offers in its current governorate with a positive
// quantity, smallest quantity first, each with its reserved total.
std::vector<StockRow> ListStockStatus();

// The reserved quantity as a whole percentage of the offered one, the fraction
// dropped, followed by "%"; empty when nothing is offered.
QString StockRatioText(double offered, double reserved);

// Sets the quantity of the logged-in warehouse's own offer for the drug (keyed by
// its account number); false (reported) on failure.
bool SetOfferQuantity(const QString& drugName, double quantity);
