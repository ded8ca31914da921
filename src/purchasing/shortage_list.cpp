#include "purchasing/shortage_list.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/member_text.h"
#include "util/number_text.h"
#include "util/search_folding.h"
#include "util/text_files.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <map>

namespace {

bool IsFieldSeparator(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

// A quantity as the list gives it: empty for one piece; a number (Arabic digits too)
// from above 0 up to the largest order, or nothing.
std::optional<double> ReadQuantity(const QString& text) {
    const QString folded = FoldForSearch(text.trimmed());
    if (folded.isEmpty())
        return 1;
    bool ok = false;
    const double quantity = folded.toDouble(&ok);
    if (!ok || !(quantity > 0) || quantity > kLargestOrderQuantity)
        return std::nullopt;
    return quantity;
}

QString Unquoted(QString name) {
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// The name and the quantity of one line, or nothing for a line without a drug.
std::optional<ShortageLine> ParseLine(const QString& text) {
    QString name = text;
    QString quantity;
    const auto separator = std::find_if(text.begin(), text.end(), IsFieldSeparator);
    if (separator != text.end()) {
        name = text.left(separator - text.begin());
        // Further fields (a price, a note) are no part of the order.
        const QStringView rest = QStringView(text).sliced(separator - text.begin() + 1);
        quantity =
            rest.left(std::find_if(rest.begin(), rest.end(), IsFieldSeparator) - rest.begin())
                .toString();
    } else {
        static const QRegularExpression times(QStringLiteral("\\s[xX×]\\s"));
        const qsizetype last = text.lastIndexOf(times);
        if (last >= 0) {
            name = text.left(last);
            quantity = text.mid(last + 3);
        }
    }
    name = CleanMemberText(Unquoted(CleanMemberText(name)));
    if (!HasLetterOrDigit(name))
        return std::nullopt;
    return ShortageLine{name, ReadQuantity(quantity)};
}

// The words of a name folded for search, compared as the discount search compares a
// typed fragment: each a part of the name, in their order.
QStringList FoldedWords(const QString& name) {
    return FoldForSearch(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool HasWordsInOrder(QStringView folded, const QStringList& words) {
    qsizetype from = 0;
    for (const QString& word : words) {
        const qsizetype at = folded.indexOf(word, from);
        if (at < 0)
            return false;
        from = at + word.size();
    }
    return true;
}

// The drug names offered in a governorate, folded for search.
struct OfferedNames {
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
    if (const auto exact = offered.byWhole.constFind(words.join(QLatin1Char(' ')));
        exact != offered.byWhole.cend())
        return *exact;
    QStringList fitting;
    for (std::size_t i = 0; i < offered.folded.size(); ++i) {
        if (!HasWordsInOrder(offered.folded[i], words))
            continue;
        if (fitting.size() == kMostNamesPerLine)
            return std::nullopt;
        fitting.append(offered.names[i]);
    }
    return fitting;
}

// One line's best offer with the stock for its quantity, as one member of a UNION ALL:
// its values are the governorate, the names and the quantity.
QString BestOfferSql(const Gateway& gateway, std::size_t line, qsizetype names) {
    QStringList marks;
    marks.fill(QStringLiteral("?"), names);
    return QStringLiteral(
               "SELECT * FROM (SELECT %1%2 AS line, c.dates, c.storeid, c.price, c.storename, "
               "c.diskout, c.drugname, c.quant, c.www FROM (SELECT o.dates, o.storeid, o.price, "
               "o.storename, o.diskout, o.drugname, o.quant, %3 AS www FROM duzozedoopera o "
               "WHERE o.mohafaza = ? AND o.drugname IN (%4)) c WHERE c.quant >= COALESCE(c.www, "
               "0) + ? ORDER BY c.diskout DESC, c.price, c.storeid%5) s%2")
        .arg(gateway.dialect().topPrefix(1), QString::number(line), ReservedQuantitySql(gateway),
             marks.join(QStringLiteral(", ")), gateway.dialect().limitSuffix(1));
}

// SQL Server takes at most 2100 values in a statement, SQLite at most 500 members in
// a UNION.
constexpr qsizetype kValuesPerStatement = 1500;
constexpr int kLinesPerStatement = 100;

} // namespace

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
    const FirstLines first = ReadFirstLines(path, kShortageListCapacity);
    ShortageList list = ParseShortageLines(first.lines);
    list.linesLeftOut = first.more;
    return list;
}

double PriceAfterDiscount(const FoundOffer& offer) {
    return ReadNumber(offer.price) * (1 - ReadNumber(offer.diskout) / 100);
}

double LineSaving(const ShortageMatch& match) {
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
    for (const ShortageLine& line : lines)
        matches.push_back(
            {line, line.quantity ? ShortageState::NoOffer : ShortageState::BadQuantity, {}});
    if (lines.empty())
        return matches;
    const auto offered = ReadOfferedNames(gateway, member.governorate);
    if (!offered)
        return std::nullopt;

    // The lines whose names fit offered drugs are asked for their best offer in
    // statements of many lines each; a line the statement gives no row has no offer
    // with the stock.
    QStringList members;
    QVariantList values;
    const auto runBatch = [&]() -> bool {
        if (members.isEmpty())
            return true;
        auto query = gateway.select(members.join(QStringLiteral(" UNION ALL ")), values);
        members.clear();
        values.clear();
        if (!query)
            return false;
        while (query->next()) {
            ShortageMatch& match = matches[static_cast<std::size_t>(query->value(0).toInt())];
            match.state = ShortageState::Offered;
            match.offer = FoundOffer{
                FieldText(query->value(1)), FieldText(query->value(2)),
                FieldText(query->value(3)), FieldText(query->value(4)),
                FieldText(query->value(5)), FieldText(query->value(6)),
                FieldText(query->value(7)), NumberText(ReadNumber(FieldText(query->value(8))))};
        }
        return true;
    };
    for (std::size_t i = 0; i < matches.size(); ++i) {
        ShortageMatch& match = matches[i];
        if (match.state == ShortageState::BadQuantity)
            continue;
        const auto names = FittingNames(match.line, *offered);
        if (!names) {
            match.state = ShortageState::TooGeneral;
            continue;
        }
        if (names->isEmpty())
            continue;
        match.state = ShortageState::ShortStock;
        if (members.size() == kLinesPerStatement ||
            values.size() + names->size() + 2 > kValuesPerStatement) {
            if (!runBatch())
                return std::nullopt;
        }
        members.append(BestOfferSql(gateway, i, names->size()));
        values.append(member.governorate);
        for (const QString& name : *names)
            values.append(name);
        values.append(*match.line.quantity);
    }
    if (!runBatch())
        return std::nullopt;
    return matches;
}

OrderOutcome OrderShortageLine(Gateway& gateway, const ActingMember& buyer,
                               const ShortageMatch& match, const QDateTime& when) {
    const FoundOffer& offer = match.offer;
    const OrderRequest request{offer.storename,         offer.storeid,
                               offer.drugname,          ReadNumber(offer.diskout),
                               ReadNumber(offer.price), match.line.quantity.value_or(0)};
    return PlaceOrder(gateway, buyer, request, when);
}
