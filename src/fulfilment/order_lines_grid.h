#pragma once

#include <QString>

class FlexGrid;
struct OrderLineFilter;

// The order-lines grid of the fulfilment screens.
namespace LineColumn {
enum : int { Drug, Discount, Quantity, Pharmacy, Date, Executed, PharmacyNumber, Count };
}

// Header texts, column widths (a width list in twips) and centred columns.
void SetUpOrderLinesGrid(FlexGrid& grid, int cols, const QString& widths);
// Lists the lines under the header in the reverse of the query's order (pharmacy
// names descending), above 29 empty rows; false when the query failed (reported).
bool ShowOrderLines(FlexGrid& grid, const OrderLineFilter& filter);
// Saves the grid on the desktop as the prefix followed by "YYMMDDHH" and tells the
// user whether it was saved.
void SaveOrderLinesOnDesktop(const FlexGrid& grid, const QString& prefix);
