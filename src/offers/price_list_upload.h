#pragma once

#include "offers/price_list.h"

#include <QString>
#include <QStringList>
#include <map>

// What sending one block of the price list did.
struct BlockReport {
    int written = 0;                      // offers written (nothing when the block failed)
    std::map<PriceListSkip, int> skipped; // non-empty lines that gave no offer, by reason
    bool failed = false;                  // the server refused the block: nothing written
    int skippedTotal() const;
};

struct ActingMember;
class Gateway;

// Turns the valid lines of one block into offers of the warehouse,
// replacing its row for each drug; a drug named twice keeps its later line. The whole
// block is one transaction with bound values: all of it is written or none.
BlockReport UploadPriceListBlock(Gateway& gateway, const ActingMember& warehouse,
                                 const QStringList& lines);

// The line that tells the user what the block starting at that line did.
QString BlockReportText(int firstLine, const BlockReport& report);
