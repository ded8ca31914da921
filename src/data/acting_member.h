#pragma once

#include <QString>

// The member on whose behalf a store works: whose rows its statements read and touch,
// and whose name and place new rows carry. Screens make it from the logged-in account;
// a test or a second connection makes its own.
struct ActingMember {
    QString number; // account number: digits without leading zeros
    QString name;
    QString governorate;
    QString district;
    qint16 type = 0; // 1 pharmacy, 2 warehouse
};
