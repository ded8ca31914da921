/*
 * Turns price list lines into offers or skip reasons, and reads the file into numbered slots.
 * ParsePriceListLine splits a line with LeadingFields and checks its fields one by one.
 * ReadPriceList and FilledBlockCount prepare the slots and the number of blocks the upload dialog
 * offers.
 */
#include "offers/price_list.h"

#include "offers/offer_store.h"
#include "util/member_text.h"
#include "util/number_text.h"
#include "util/text_files.h"
#include "util/trade_limits.h"

namespace {

bool IsSeparator(QChar c) {
    return c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
           c == QLatin1Char('=');
}

// The first four fields of a line; fewer when the line has fewer.
QStringList LeadingFields(QStringView line) {
    QStringList fields;
    QString field;
    for (const QChar c : line) {
        if (c == QLatin1Char('#'))
            continue;
        if (!IsSeparator(c)) {
            field += c;
            continue;
        }
        fields.append(field);
        field.clear();
        // Stopping at four fields ignores the rest of the line: "Amoxicillin 250mg;12;5;40;x"
        // gives Amoxicillin 250mg, 12, 5 and 40.
        if (fields.size() == 4)
            return fields;
    }
    fields.append(field);
    return fields;
}

} // namespace

PriceListLine ParsePriceListLine(QStringView line) {
    if (line.isEmpty())
        return PriceListSkip::Empty;
    const QStringList fields = LeadingFields(line);
    if (fields.size() < 4)
        return PriceListSkip::TooFewFields;
    PriceListOffer offer;
    offer.name = CleanMemberText(fields.at(0));
    // The checks run in a fixed order and the first failure names the reason, so a line with a
    // short name and no price counts only as ShortName.
    if (offer.name.size() <= 7)
        return PriceListSkip::ShortName;
    if (!HasLetterOrDigit(offer.name))
        return PriceListSkip::NoLetters;
    if (offer.name.size() > kDrugNameWidth)
        return PriceListSkip::NameTooLong;
    offer.price = ReadNumber(fields.at(1));
    // Written as a negation so that a NaN price fails too.
    if (!(offer.price > 0))
        return PriceListSkip::NoPrice;
    offer.quantity = ReadNumber(fields.at(3));
    if (!(offer.quantity > 0))
        return PriceListSkip::NoQuantity;
    if (!IsPriceInRange(offer.price) || !IsQuantityInRange(offer.quantity))
        return PriceListSkip::NumberTooLarge;
    offer.discount = ReadNumber(fields.at(2));
    if (!IsDiscountInRange(offer.discount))
        return PriceListSkip::BadDiscount;
    return offer;
}

std::optional<PriceListFile> ReadPriceList(const QString& path) {
    if (!FileExists(path))
        return std::nullopt;
    const FirstLines first = ReadFirstLines(path, kPriceListCapacity);
    PriceListFile file;
    file.lineSlots.reserve(kPriceListCapacity + 1);
    file.lineSlots.append(QString());
    file.lineSlots.append(first.lines);
    // Padding to 5001 slots makes every line number up to the capacity valid, with empty text past
    // the end of the file.
    file.lineSlots.resize(kPriceListCapacity + 1);
    file.linesLeftOut = first.more;
    return file;
}

int FilledBlockCount(const QStringList& lineSlots) {
    int last = static_cast<int>(std::min<qsizetype>(lineSlots.size() - 1, kPriceListCapacity));
    while (last > 0 && lineSlots.at(last).isEmpty())
        --last;
    // Example: a last non-empty slot of 250 gives 250 / 100 + 1 = 3; an empty file gives 1, and
    // slot 5000 gives 51, cut to 50.
    return std::min(last / kPriceListBlockSize + 1, kPriceListBlockCount);
}
