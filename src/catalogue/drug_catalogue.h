#pragma once

#include <QString>
#include <array>

// One name of the built-in drug catalogue with its public price.
struct DrugEntry {
    QString Name;
    float Price = 0;
};

inline constexpr int kCatalogueCapacity = 5000;

// Slots 0 to 5000; slot 0 stays empty, and so does every slot the data leaves out.
extern std::array<DrugEntry, kCatalogueCapacity + 1> DrugCatalogue;

// Fills the catalogue from its data file (slot, name, price; UTF-8, a header line
// first): the built-in one, or the file a setting names. Lines that are not a slot
// from 1 to 5000 with a name are skipped. False when the file cannot be read.
bool LoadDrugCatalogue(const QString& path = QStringLiteral(":/catalogue.csv"));
// The first slot, from 1 up, whose name equals the text (both cleaned), or 0.
int FindDrugIndex(const QString& name);
