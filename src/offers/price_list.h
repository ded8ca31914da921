#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <variant>

// A price list holds lines 1 to 5000, sent in 50 blocks of 100 lines.
inline constexpr int kPriceListCapacity = 5000;
inline constexpr int kPriceListBlockSize = 100;
inline constexpr int kPriceListBlockCount = kPriceListCapacity / kPriceListBlockSize;

inline const QString kPriceListFileName = QStringLiteral("450.csv");

// One offer read from a line of the price list.
struct PriceListOffer {
    QString name;
    double price = 0;
    double discount = 0;
    double quantity = 0;
};

// Why a line gives no offer.
enum class PriceListSkip {
    Empty,          // nothing on the line
    TooFewFields,   // fewer than four fields
    ShortName,      // the cleaned name has 7 characters or fewer
    NoLetters,      // the cleaned name holds no letter or digit
    NameTooLong,    // the trimmed name does not fit the offer table
    NoPrice,        // the price is not above 0
    NoQuantity,     // the quantity is not above 0
    NumberTooLarge, // the price or the quantity is above the largest one an offer may have
    BadDiscount,    // the discount is not from 0 up to (not including) 100
    Superseded,     // a later line of the same block names the same drug
};

using PriceListLine = std::variant<PriceListOffer, PriceListSkip>;

// Reads one line: fields split at ";", ",", "-" and "=" alike after every "#" is
// removed; name, price, discount and quantity in that order, further fields ignored.
// Nothing else is stripped: quotes stay part of their field.
PriceListLine ParsePriceListLine(QStringView line);

// The price list as read for the upload.
struct PriceListFile {
    QStringList lineSlots;     // slots 0 to 5000: line n of the file in slot n, slot 0 empty
    bool linesLeftOut = false; // the file goes on after line 5000
};

// Reads the first 5000 lines of the price list, and no further; nothing when the file
// does not exist.
std::optional<PriceListFile> ReadPriceList(const QString& path);

// How many blocks, from the first, hold the lines up to the last non-empty one.
int FilledBlockCount(const QStringList& lineSlots);
