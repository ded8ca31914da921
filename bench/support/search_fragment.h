#pragma once

#include <QString>

// A word (letters only) of the governorate's drug names that about one offer in a hundred
// carries, on the program-wide connection: a search that finds a screenful of offers.
QString FragmentNearOnePercent(const QString& governorate);
