#pragma once

#include "data/store_result.h"

#include <QDate>
#include <QString>
#include <vector>

struct ActingMember;
class Gateway;

// The order lines addressed to a warehouse on one day.
struct DayOrders {
    QDate day;
    int lines = 0;
};

// A drug and the quantity ordered of it.
struct DrugOrders {
    QString drugname;
    double quantity = 0;
};

// The days a warehouse's recent orders are counted over, today included.
inline constexpr int kRecentDays = 30;
// How many of its most-ordered drugs a warehouse sees.
inline constexpr int kTopDrugs = 10;

// The order lines addressed to the warehouse on each of the last kRecentDays days, the
// oldest first; a day without orders counts 0. The day is the order's date stamp.
StoreResult<std::vector<DayOrders>> OrdersPerDay(Gateway& gateway, const ActingMember& warehouse,
                                                 const QDate& today);

// The kTopDrugs drugs ordered most from the warehouse over the same days, by quantity
// ordered, the most first (equal quantities by name).
StoreResult<std::vector<DrugOrders>>
TopOrderedDrugs(Gateway& gateway, const ActingMember& warehouse, const QDate& today);
