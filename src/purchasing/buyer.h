#pragma once

#include <QString>

struct AccountRecord;

// The ordering pharmacy as its order lines record it.
struct Buyer {
    QString number; // account number: digits without leading zeros
    QString name;
    QString governorate;
    QString district;
};

Buyer BuyerFromAccount(const AccountRecord& account);
