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

// The other ways a price list may write a name, one change each: a word's first alef
// with a hamza (أ or إ), a word's final ي as ى, a final ه as ة or ة as ه, a tatweel or a
// fatha after the first letter, the digits in Arabic-Indic or Eastern Arabic-Indic
// form, the Latin letters all capitals or all small. Only spellings that differ from
// the name and fit its 30 characters.
std::vector<QString> OtherSpellings(const QString& name);
