/*
 * Holds the drug catalogue as a fixed array indexed by slot, and fills it from a comma-separated
 * file. LoadDrugCatalogue clears every slot before reading, so slots the file leaves out stay
 * empty, and a later line for a slot replaces an earlier one. FindDrugIndex compares cleaned names
 * from slot 1 up, so it finds names only after a load.
 */
#include "catalogue/drug_catalogue.h"

#include "data/field_text.h"
#include "util/number_text.h"

#include <QFile>
#include <algorithm>
#include <limits>

std::array<DrugEntry, kCatalogueCapacity + 1> DrugCatalogue;

bool LoadDrugCatalogue(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    DrugCatalogue.fill(DrugEntry{});
    file.readLine(); // the header line
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The name is everything between the first and last comma, so it may hold commas itself:
        // "7,A, B,2.5" gives slot 7, name "A, B" and price text "2.5".
        const qsizetype first = line.indexOf(QLatin1Char(','));
        const qsizetype last = line.lastIndexOf(QLatin1Char(','));
        if (first < 0 || last <= first)
            continue;
        bool isSlot = false;
        const int slot = line.left(first).toInt(&isSlot);
        const QString name = line.mid(first + 1, last - first - 1);
        if (!isSlot || slot < 1 || slot > kCatalogueCapacity || name.isEmpty())
            continue;
        // A price beyond what a float holds is kept at the largest one, not left undefined.
        const double price =
            std::clamp(ReadNumber(line.mid(last + 1)), -double(std::numeric_limits<float>::max()),
                       double(std::numeric_limits<float>::max()));
        DrugCatalogue[slot] = DrugEntry{name, static_cast<float>(price)};
    }
    return true;
}

int FindDrugIndex(const QString& name) {
    const QString wanted = CleanText(name);
    for (int slot = 1; slot <= kCatalogueCapacity; ++slot) {
        if (CleanText(DrugCatalogue[slot].Name) == wanted)
            return slot;
    }
    return 0;
}
