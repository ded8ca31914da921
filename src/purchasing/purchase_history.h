#pragma once

#include "data/store_result.h"

#include <QDate>
#include <QString>
#include <vector>

struct ActingMember;
class Gateway;

// One order line of the member's purchase history.
struct PurchaseLine {
    QString drugname;
    QString diskout;
    QString quant;
    QString storegomla;
    QString datee;
    QString oksaidaly; // the member's arrival mark: "ok" or empty
    QString okmagzan;  // the warehouse's executed mark: "ok" or empty
};

// The member's order lines in every state, by warehouse name and date, at most
// count of them (never fewer than 5).
StoreResult<std::vector<PurchaseLine>> PurchaseHistory(Gateway& gateway, const ActingMember& buyer,
                                                       int count);

// What the discounts saved the member on the lines it ordered (in every state) in the
// current calendar month and in the twelve calendar months that end with it, in pounds.
struct PeriodSavings {
    double month = 0;
    double twelveMonths = 0;
};
StoreResult<PeriodSavings> PurchaseSavings(Gateway& gateway, const ActingMember& buyer,
                                           const QDate& today);

// Sets or clears the arrival mark of the member's lines of that drug from that
// warehouse; other members' lines are never touched.
StoreResult<> SetArrivalMark(Gateway& gateway, const ActingMember& buyer, const QString& drugname,
                             const QString& warehouseName, bool arrived);
