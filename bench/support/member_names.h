#pragma once

#include <QString>

class RandomSource;

// Names and addresses of generated members, each within its account column
// (name 30 characters, address 50).
QString PharmacyName(RandomSource& random);
// The index-th warehouse's name; different indexes give different names.
QString WarehouseName(int index);
QString MemberAddress(RandomSource& random, const QString& district);
