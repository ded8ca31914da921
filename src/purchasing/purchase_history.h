#pragma once

#include <QString>
#include <optional>
#include <vector>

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
std::optional<std::vector<PurchaseLine>> PurchaseHistory(const QString& buyerNumber, int count);

// Sets or clears the arrival mark of the member's lines of that drug from that
// warehouse; other members' lines are never touched. The error text on failure.
std::optional<QString> SetArrivalMark(const QString& buyerNumber, const QString& drugname,
                                      const QString& warehouseName, bool arrived);
