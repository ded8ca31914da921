#pragma once

#include "data/store_result.h"
#include "purchasing/offer_search.h"
#include "purchasing/order_placement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ActingMember;
class Gateway;

// The pharmacy's list of the drugs it lacks: one drug a line, its quantity after a
// separator (a tab, a comma or a semicolon; or " x " at the end of the line), one
// piece when none is given.
inline const QString kShortageListFileName = QStringLiteral("نواقص.csv");
// At most this many lines of a list are read.
inline constexpr int kShortageListCapacity = 500;

struct ShortageLine {
    QString name;                   // as typed, cleaned of invisible characters
    std::optional<double> quantity; // nothing when the given quantity is no orderable one
};

struct ShortageList {
    std::vector<ShortageLine> lines;
    bool linesLeftOut = false; // the list goes on after kShortageListCapacity lines
};

// The drug lines of a list's text lines: blank lines and lines without a letter or a
// digit in the name are left out; lines naming the same drug (in any spelling the
// search folds together) become one line with their quantities added.
ShortageList ParseShortageLines(const QStringList& textLines);
// The same for a pasted text (CR, LF and CR LF end a line).
ShortageList ParseShortageText(const QString& text);
// The list in a file, read as the price list is (streamed, UTF-8 or Windows-1256, no
// further than the lines taken); nothing when the file does not exist.
std::optional<ShortageList> ReadShortageListFile(const QString& path);

enum class ShortageState {
    Offered,     // the best offer of the governorate whose stock covers the quantity
    ShortStock,  // offers exist, but none has the stock for the quantity
    NoOffer,     // no offer of the governorate carries the name
    TooGeneral,  // the name fits too many drugs to choose one
    BadQuantity, // the quantity given is no number from 1 up to the largest order
};

struct ShortageMatch {
    ShortageLine line;
    ShortageState state = ShortageState::NoOffer;
    FoundOffer offer; // when Offered
};

// A line whose name fits more drug names than this is too general to match.
inline constexpr int kMostNamesPerLine = 60;

// The unit price after the offer's discount, and what the discount saves on the line.
double PriceAfterDiscount(const FoundOffer& offer);
double LineSaving(const ShortageMatch& match);

// Matches every line with the best current offer of the member's governorate: the
// names fit as in the discount search (the words in their order, folded for search;
// a name that is the line itself, folded, goes before names that merely hold its words),
// highest discount first (then the lower price), among the offers whose stock covers
// the quantity on top of what is already ordered from them. A few statements for the
// whole list, whatever its length.
StoreResult<std::vector<ShortageMatch>> MatchShortageList(Gateway& gateway,
                                                          const ActingMember& member,
                                                          const std::vector<ShortageLine>& lines);

// Orders a matched line from its offer, at the terms shown, through the same locked
// placement as a single order.
OrderOutcome OrderShortageLine(Gateway& gateway, const ActingMember& buyer,
                               const ShortageMatch& match, const QDateTime& when);
