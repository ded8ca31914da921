#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A drug name of the generated marketplace with its public price.
struct MarketDrug {
    QString name;
    double price = 0;
};

// Drug names as a warehouse's price list shows them: a brand, then a strength, a pack
// or a form ("اوجمنتين 1جم اقراص", "بانادول اكسترا 24 قرص"), about one in five in
// English ("Concor 5mg 30 tab"). The names of the built-in catalogue come first, the
// most common names of the market. Every name fits the offer table's 30 characters and
// appears once. The same seed and count give the same list.
std::vector<MarketDrug> MakeDrugNames(int count, std::uint64_t seed);
