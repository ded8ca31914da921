/*
 * Turns a pharmacy's pasted or saved shortage list into drug lines, matches each line with an
 * offer of its governorate, and orders a matched line. Parsing splits each text line into a name
 * and a quantity and merges lines that name the same folded drug. Matching runs a short chain of
 * batched reads: the offered names, then the offers that carry the fitting names, then what is
 * already reserved on the best candidates. Every line starts with a provisional state that these
 * steps refine to Offered, ShortStock, NoOffer, TooGeneral or BadQuantity. Ordering passes the
 * shown terms to PlaceOrder.
 */
#include "purchasing/shortage_list.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/placeholders.h"
#include "util/member_text.h"
#include "util/number_text.h"
#include "util/search_folding.h"
#include "util/text_files.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace {

bool IsFieldSeparator(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

// A quantity as the list gives it: empty for one piece; a number (Arabic digits too)
// from above 0 up to the largest order, or nothing.
std::optional<double> ReadQuantity(const QString& text) {
    // A blank quantity means one piece.
    const QString folded = FoldForSearch(text.trimmed());
    if (folded.isEmpty())
        return 1;
    bool ok = false;
    const double quantity = folded.toDouble(&ok);
    // The negated test also rejects NaN, and the upper bound also rejects infinity.
    if (!ok || !(quantity > 0) || quantity > kLargestOrderQuantity)
        return std::nullopt;
    return quantity;
}

QString Unquoted(QString name) {
    // Only one enclosing pair of quotes is removed, and a lone quote is kept.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// The name and the quantity of one line, or nothing for a line without a drug.
std::optional<ShortageLine> ParseLine(const QString& text) {
    QString name = text;
    QString quantity;
    // The first tab, comma or semicolon ends the name, and only the next field is the quantity.
    // For example, "name;3;note" gives the name "name" and the quantity "3".
    const auto separator = std::find_if(text.begin(), text.end(), IsFieldSeparator);
    if (separator != text.end()) {
        name = text.left(separator - text.begin());
        // Further fields (a price, a note) are no part of the order.
        const QStringView rest = QStringView(text).sliced(separator - text.begin() + 1);
        quantity =
            rest.left(std::find_if(rest.begin(), rest.end(), IsFieldSeparator) - rest.begin())
                .toString();
    } else {
        // This is only tried when the line has no separator. The last " x " (or " X ", " × ")
        // splits the line, and its match is three characters long, hence the +3. For example,
        // "كونكور 5 x 2" gives "كونكور 5" and "2".
        static const QRegularExpression times(QStringLiteral("\\s[xX×]\\s"));
        const qsizetype last = text.lastIndexOf(times);
        if (last >= 0) {
            name = text.left(last);
            quantity = text.mid(last + 3);
        }
    }
    // The text is cleaned before unquoting so that quotes are found at the real ends, and again
    // afterwards so that what they enclosed is cleaned too.
    name = CleanMemberText(Unquoted(CleanMemberText(name)));
    if (!HasLetterOrDigit(name))
        return std::nullopt;
    // A quantity that cannot be read stays nothing here and later makes the line BadQuantity.
    return ShortageLine{name, ReadQuantity(quantity)};
}

// The words of a name folded for search, compared as the discount search compares a
// typed fragment: each a part of the name, in their order.
QStringList FoldedWords(const QString& name) {
    // SkipEmptyParts keeps runs of spaces from producing empty words.
    return FoldForSearch(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool HasWordsInOrder(QStringView folded, const QStringList& words) {
    qsizetype from = 0;
    for (const QString& word : words) {
        // Each search starts where the previous word ended, so the words must appear in order
        // without overlapping. Since a word only has to be a part of the name, "5" also fits "50".
        const qsizetype at = folded.indexOf(word, from);
        if (at < 0)
            return false;
        from = at + word.size();
    }
    return true;
}

// The drug names offered in a governorate, folded for search.
struct OfferedNames {
    // This vector runs parallel to names: index i of each belongs to the same row.
    std::vector<QString> folded;
    std::vector<QString> names; // as stored, at the same places
    // The stored names of each folding with its blanks evened out.
    QHash<QString, QStringList> byWhole;
};

StoreResult<OfferedNames> ReadOfferedNames(Gateway& gateway, const QString& governorate) {
    auto query = gateway.select(
        QStringLiteral("SELECT DISTINCT drugname FROM duzozedoopera WHERE mohafaza = ?"),
        {governorate});
    if (!query)
        return std::nullopt;
    OfferedNames offered;
    while (query->next()) {
        QString name = FieldText(query->value(0));
        QString folded = FoldForSearch(name);
        // Several stored spellings can fold to one key, and all of them are kept under it.
        offered.byWhole[folded.simplified()].append(name);
        offered.folded.push_back(std::move(folded));
        offered.names.push_back(std::move(name));
    }
    return offered;
}

// The names a line fits, or nothing for a line that fits too many. Names that are the
// line itself (folded) go before names that merely hold its words: "كونكور 5" is that
// drug, even where "كونكور 50" is offered too.
std::optional<QStringList> FittingNames(const ShortageLine& line, const OfferedNames& offered) {
    const QStringList words = FoldedWords(line.name);
    if (words.isEmpty())
        return QStringList();
    // An exact folded match returns every stored spelling under that key, without the
    // kMostNamesPerLine cap.
    if (const auto exact = offered.byWhole.constFind(words.join(QLatin1Char(' ')));
        exact != offered.byWhole.cend())
        return *exact;
    QStringList fitting;
    for (std::size_t i = 0; i < offered.folded.size(); ++i) {
        if (!HasWordsInOrder(offered.folded[i], words))
            continue;
        // Up to kMostNamesPerLine names are kept. Finding one more makes the line too general.
        if (fitting.size() == kMostNamesPerLine)
            return std::nullopt;
        fitting.append(offered.names[i]);
    }
    return fitting;
}

// SQL Server takes at most 2100 values in a statement, SQLite at most 500 members in
// a UNION.
constexpr qsizetype kNamesPerStatement = 1000;
// Each UNION member binds two values, so 100 members bind 200 values.
constexpr std::size_t kOffersPerStatement = 100;

// An offer that may serve a line, with the figures its choice compares.
struct Candidate {
    FoundOffer offer;
    double stock = 0;
    double discount = 0;
    double price = 0;
};

// The order compares the higher discount first, then the lower price, then the storeid text. This
// makes the order strict, so equal offers still sort the same way each time.
bool BetterCandidate(const Candidate& a, const Candidate& b) {
    if (a.discount != b.discount)
        return a.discount > b.discount;
    if (a.price != b.price)
        return a.price < b.price;
    return a.offer.storeid < b.offer.storeid;
}

// The offers of the governorate that carry these names.
StoreResult<std::vector<Candidate>> ReadOffers(Gateway& gateway, const QString& governorate,
                                               const QStringList& names) {
    std::vector<Candidate> offers;
    // Each chunk binds the governorate plus up to 1000 names, which is at most 1001 values.
    for (qsizetype from = 0; from < names.size(); from += kNamesPerStatement) {
        const QStringList chunk = names.mid(from, kNamesPerStatement);
        QVariantList values{governorate};
        for (const QString& name : chunk)
            values.append(name);
        auto query = gateway.select(
            QStringLiteral("SELECT dates, storeid, price, storename, diskout, drugname, quant FROM "
                           "duzozedoopera WHERE mohafaza = ? AND drugname IN (%1)")
                .arg(Placeholders(chunk.size(), QStringLiteral("?"))),
            values);
        if (!query)
            return std::nullopt;
        while (query->next()) {
            Candidate candidate;
            // The final field is left empty here and is set only once the offer is chosen.
            candidate.offer = FoundOffer{FieldText(query->value(0)), FieldText(query->value(1)),
                                         FieldText(query->value(2)), FieldText(query->value(3)),
                                         FieldText(query->value(4)), FieldText(query->value(5)),
                                         FieldText(query->value(6)), QString()};
            candidate.stock = ReadNumber(candidate.offer.quant);
            candidate.discount = ReadNumber(candidate.offer.diskout);
            candidate.price = ReadNumber(candidate.offer.price);
            offers.push_back(std::move(candidate));
        }
    }
    return offers;
}

// What is already ordered from each of the offers (as the discount search counts it);
// nothing for an offer that is gone.
StoreResult<std::map<std::size_t, std::optional<double>>>
ReservedQuantities(Gateway& gateway, const std::vector<Candidate>& offers,
                   const std::vector<std::size_t>& asked) {
    // Keying by offer index merges offers asked for by several lines. Each entry starts as
    // nothing, and it stays nothing when no row comes back for that offer.
    std::map<std::size_t, std::optional<double>> reserved;
    for (const std::size_t offer : asked)
        reserved.emplace(offer, std::nullopt);
    std::vector<std::size_t> keys;
    for (const auto& entry : reserved)
        keys.push_back(entry.first);
    for (std::size_t from = 0; from < keys.size(); from += kOffersPerStatement) {
        QStringList members;
        QVariantList values;
        for (std::size_t k = from; k < std::min(keys.size(), from + kOffersPerStatement); ++k) {
            // Each member tags its row with the offer's index as a literal, so the result rows can
            // be mapped back. UNION ALL keeps rows that have equal figures.
            members.append(QStringLiteral("SELECT %1 AS offer, %2 AS www FROM duzozedoopera o "
                                          "WHERE o.storeid = ? AND o.drugname = ?")
                               .arg(keys[k])
                               .arg(ReservedQuantitySql(gateway)));
            values << offers[keys[k]].offer.storeid << offers[keys[k]].offer.drugname;
        }
        auto query = gateway.select(members.join(QStringLiteral(" UNION ALL ")), values);
        if (!query)
            return std::nullopt;
        while (query->next())
            reserved[static_cast<std::size_t>(query->value(0).toLongLong())] =
                ReadNumber(FieldText(query->value(1)));
    }
    return reserved;
}

} // namespace

// The key is the folded words joined by single spaces. The first line for a key keeps its place
// and its spelling, and later lines only add their quantity.
ShortageList ParseShortageLines(const QStringList& textLines) {
    ShortageList list;
    std::map<QString, std::size_t> byDrug;
    for (const QString& text : textLines) {
        auto line = ParseLine(text);
        if (!line)
            continue;
        const QString key = FoldedWords(line->name).join(QLatin1Char(' '));
        const auto [at, added] = byDrug.try_emplace(key, list.lines.size());
        if (added) {
            list.lines.push_back(*line);
            continue;
        }
        std::optional<double>& quantity = list.lines[at->second].quantity;
        // If either quantity is nothing, or the sum would pass the largest order, the merged
        // quantity becomes nothing and stays so. For example, 4000 + 3000 gives nothing.
        if (quantity && line->quantity && *quantity + *line->quantity <= kLargestOrderQuantity)
            *quantity += *line->quantity;
        else
            quantity.reset();
    }
    return list;
}

ShortageList ParseShortageText(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // Lines past the capacity only count as left out when they hold a letter or a digit, so
    // trailing blank lines do not set the flag.
    const bool leftOut = lines.size() > kShortageListCapacity &&
                         HasLetterOrDigit(lines.mid(kShortageListCapacity).join(QString()));
    lines = lines.mid(0, kShortageListCapacity);
    ShortageList list = ParseShortageLines(lines);
    list.linesLeftOut = leftOut;
    return list;
}

std::optional<ShortageList> ReadShortageListFile(const QString& path) {
    if (!FileExists(path))
        return std::nullopt;
    // The file is read no further than the capacity, and first.more reports whether it went on.
    const FirstLines first = ReadFirstLines(path, kShortageListCapacity);
    ShortageList list = ParseShortageLines(first.lines);
    list.linesLeftOut = first.more;
    return list;
}

double PriceAfterDiscount(const FoundOffer& offer) {
    // For a price of 200 and a discount of 15, this gives 200 × 0.85 = 170.
    return ReadNumber(offer.price) * (1 - ReadNumber(offer.diskout) / 100);
}

double LineSaving(const ShortageMatch& match) {
    // Only an Offered line with a quantity saves anything. For a price of 200, a quantity of 3 and
    // a discount of 15, the saving is 90.
    if (match.state != ShortageState::Offered || !match.line.quantity)
        return 0;
    return ReadNumber(match.offer.price) * *match.line.quantity * ReadNumber(match.offer.diskout) /
           100;
}

StoreResult<std::vector<ShortageMatch>> MatchShortageList(Gateway& gateway,
                                                          const ActingMember& member,
                                                          const std::vector<ShortageLine>& lines) {
    std::vector<ShortageMatch> matches;
    matches.reserve(lines.size());
    // Each line starts as NoOffer, or as BadQuantity when its quantity cannot be read. The steps
    // below only improve on these states.
    for (const ShortageLine& line : lines)
        matches.push_back(
            {line, line.quantity ? ShortageState::NoOffer : ShortageState::BadQuantity, {}});
    if (lines.empty())
        return matches;
    const auto offered = ReadOfferedNames(gateway, member.governorate);
    if (!offered)
        return std::nullopt;

    std::vector<QStringList> lineNames(matches.size());
    QStringList allNames;
    QSet<QString> seen;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        ShortageMatch& match = matches[i];
        // Lines with a bad quantity are never looked up, so their lineNames stay empty.
        if (match.state == ShortageState::BadQuantity)
            continue;
        auto names = FittingNames(match.line, *offered);
        if (!names) {
            match.state = ShortageState::TooGeneral;
            continue;
        }
        // A line that no name fits stays NoOffer. Otherwise it is ShortStock until an offer with
        // room for its quantity is found.
        if (names->isEmpty())
            continue;
        match.state = ShortageState::ShortStock;
        for (const QString& name : *names) {
            // The seen set makes each name appear once in allNames, even when several lines fit
            // it.
            if (!seen.contains(name)) {
                seen.insert(name);
                allNames.append(name);
            }
        }
        lineNames[i] = std::move(*names);
    }
    const auto offers = ReadOffers(gateway, member.governorate, allNames);
    if (!offers)
        return std::nullopt;
    QHash<QString, std::vector<std::size_t>> offersByName;
    // Offers are grouped by their stored drugname, the same text that FittingNames returns.
    for (std::size_t k = 0; k < offers->size(); ++k)
        offersByName[(*offers)[k].offer.drugname].push_back(k);

    // Each line's offers whose stock alone covers its quantity, best first.
    std::vector<std::vector<std::size_t>> queues(matches.size());
    for (std::size_t i = 0; i < matches.size(); ++i) {
        std::vector<std::size_t>& queue = queues[i];
        for (const QString& name : lineNames[i]) {
            for (const std::size_t k : offersByName.value(name)) {
                // Only lines with fitting names reach this dereference, and all of those lines
                // have a quantity.
                if ((*offers)[k].stock >= *matches[i].line.quantity)
                    queue.push_back(k);
            }
        }
        std::sort(queue.begin(), queue.end(), [&](std::size_t a, std::size_t b) {
            return BetterCandidate((*offers)[a], (*offers)[b]);
        });
    }

    // What is ordered from an offer is asked for the best offer of each line first (it
    // mostly serves); a line it cannot serve asks for all its other offers next.
    std::vector<std::size_t> asked(matches.size(), 0);
    // Round 0 asks only for the best offer of each line. Round 1 asks for the remaining offers of
    // the lines still ShortStock. For example, take a queue of k1, k2, k3 where k1 has stock 10
    // with 8 reserved and the line wants 3. Since 10 < 11, the line stays ShortStock, and round 1
    // asks for k2 and k3.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::size_t> offersAsked;
        std::vector<std::pair<std::size_t, std::size_t>> lineOffers;
        for (std::size_t i = 0; i < matches.size(); ++i) {
            if (matches[i].state != ShortageState::ShortStock)
                continue;
            const std::size_t end =
                round == 0 ? std::min<std::size_t>(1, queues[i].size()) : queues[i].size();
            for (std::size_t k = asked[i]; k < end; ++k) {
                offersAsked.push_back(queues[i][k]);
                lineOffers.emplace_back(i, queues[i][k]);
            }
            // Recording the end means round 1 starts after the offers already asked for.
            asked[i] = end;
        }
        // When no line needs more offers, the second statement is skipped.
        if (offersAsked.empty())
            break;
        const auto reserved = ReservedQuantities(gateway, *offers, offersAsked);
        if (!reserved)
            return std::nullopt;
        // A line's pairs come in queue order, so the first offer with room, which is the best one,
        // is taken. Its later pairs are then skipped because the state has changed.
        for (const auto& [i, k] : lineOffers) {
            ShortageMatch& match = matches[i];
            const std::optional<double>& ordered = reserved->at(k);
            const Candidate& candidate = (*offers)[k];
            // An offer that is gone has nothing as its reserved figure and is passed over.
            if (match.state != ShortageState::ShortStock || !ordered ||
                candidate.stock < *ordered + *match.line.quantity)
                continue;
            match.state = ShortageState::Offered;
            match.offer = candidate.offer;
            // The reserved figure is kept as text in the chosen offer.
            match.offer.reserved = NumberText(*ordered);
        }
    }
    return matches;
}

OrderOutcome OrderShortageLine(Gateway& gateway, const ActingMember& buyer,
                               const ShortageMatch& match, const QDateTime& when) {
    const FoundOffer& offer = match.offer;
    // The request carries the terms the match shows, so PlaceOrder writes nothing if they have
    // changed. No OfferTerms pointer is passed, so the new terms are not handed back.
    const OrderRequest request{offer.storename,         offer.storeid,
                               offer.drugname,          ReadNumber(offer.diskout),
                               ReadNumber(offer.price), match.line.quantity.value_or(0)};
    return PlaceOrder(gateway, buyer, request, when);
}
