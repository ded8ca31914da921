#include "purchasing/offer_search.h"

#include "data/acting_member.h"
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/name_dictionary.h"
#include "data/placeholders.h"
#include "util/number_text.h"
#include "util/search_folding.h"

#include <QSqlQuery>

QString SearchPattern(const QString& typed) {
    // Folding changes letters, digits and marks only, never a wildcard or the escape.
    QString fragment = FoldForSearch(typed);
    // A NUL cannot reach PostgreSQL and cuts SQLite's pattern short. "!" is the escape
    // character of the search, so that a backslash is itself on every server (it is
    // PostgreSQL's default escape).
    fragment.remove(QChar(0));
    fragment.replace(QLatin1Char('!'), QStringLiteral("!!"));
    fragment.replace(QLatin1Char(' '), QLatin1Char('%'));
    return QStringLiteral("%%") + fragment + QStringLiteral("%%");
}

QString ReservedQuantitySql(const Gateway& gateway) {
    return gateway.serverEnforced()
               ? QStringLiteral("rukna.reserved_quantity(o.storeid, o.drugname)")
               : QStringLiteral("(SELECT SUM(b.quant) FROM duzozedobuy b WHERE b.storeidm = "
                                "o.storeid AND b.drugname = o.drugname)");
}

QString OfferSearchSql(const Gateway& gateway, const QString& nameDictionary) {
    const Dialect& dialect = gateway.dialect();
    // The inner query picks the offers; the sums run for those rows only, each one an
    // index lookup on the order lines of that warehouse and drug.
    return QStringLiteral(
               "SELECT o.dates, o.storeid, o.price, o.storename, o.diskout, o.drugname, o.quant, "
               "%1 AS www FROM (SELECT %2dates, storeid, price, storename, diskout, drugname, "
               "quant FROM duzozedoopera WHERE %3 AND mohafaza = ? ORDER BY diskout DESC%4) o")
        .arg(ReservedQuantitySql(gateway), dialect.topPrefix(kOfferSearchLimit),
             FoldedNameLike(dialect, nameDictionary, QStringLiteral("drugname")),
             dialect.limitSuffix(kOfferSearchLimit));
}

namespace {

// Up to this many names holding the fragment, the search reads the governorate's offers of
// those names through the (governorate, name) index and sorts them; beyond it the fragment
// is common, and walking the (governorate, discount) index meets the fifty best sooner.
constexpr int kNamesFirstLimit = 600;

// The names of the server's dictionary that hold the pattern, at most one beyond the
// limit.
std::optional<QVariantList> NamesHolding(Gateway& gateway, const QString& pattern) {
    auto query =
        gateway.select(QStringLiteral("SELECT name FROM %1 WHERE folded LIKE ? ESCAPE '!' LIMIT %2")
                           .arg(gateway.nameDictionary())
                           .arg(kNamesFirstLimit + 1),
                       {pattern});
    if (!query)
        return std::nullopt;
    QVariantList names;
    while (query->next())
        names << query->value(0);
    return names;
}

// The search among the offers of known names. The offers are gathered in full before
// they are sorted, so that the planner cannot trade the name index for a walk down the
// discount index (bound values: the names, then the governorate).
QString OffersOfNamesSql(const Gateway& gateway, qsizetype names) {
    return QStringLiteral(
               "WITH found AS MATERIALIZED (SELECT dates, storeid, price, storename, diskout, "
               "drugname, quant FROM duzozedoopera WHERE drugname IN (%1) AND mohafaza = ?) "
               "SELECT o.dates, o.storeid, o.price, o.storename, o.diskout, o.drugname, o.quant, "
               "%2 AS www FROM (SELECT * FROM found ORDER BY diskout DESC LIMIT %3) o")
        .arg(Placeholders(names, QStringLiteral("?")), ReservedQuantitySql(gateway))
        .arg(kOfferSearchLimit);
}

} // namespace

std::optional<OfferSearchStatement> PrepareOfferSearch(Gateway& gateway, const QString& governorate,
                                                       const QString& typed) {
    const QString pattern = SearchPattern(typed);
    if (gateway.nameDictionary().isEmpty())
        return OfferSearchStatement{OfferSearchSql(gateway, QString()), {pattern, governorate}};
    const auto names = NamesHolding(gateway, pattern);
    if (!names)
        return std::nullopt;
    if (names->isEmpty())
        return OfferSearchStatement{};
    if (names->size() > kNamesFirstLimit)
        return OfferSearchStatement{OfferSearchSql(gateway, gateway.nameDictionary()),
                                    {pattern, governorate}};
    QVariantList values = *names;
    values << governorate;
    return OfferSearchStatement{OffersOfNamesSql(gateway, names->size()), values};
}

StoreResult<std::vector<FoundOffer>> SearchOffers(Gateway& gateway, const ActingMember& member,
                                                  const QString& typed) {
    std::vector<FoundOffer> offers;
    if (typed.isEmpty())
        return offers;
    // Open first: the statement depends on what the server enforces and keeps.
    if (!OpenedServerEnforced(gateway).has_value())
        return std::nullopt;
    const auto statement = PrepareOfferSearch(gateway, member.governorate, typed);
    if (!statement)
        return std::nullopt;
    if (statement->sql.isEmpty())
        return offers;
    auto query = gateway.select(statement->sql, statement->values);
    if (!query)
        return std::nullopt;
    while (query->next()) {
        offers.push_back(FoundOffer{
            FieldText(query->value(0)), FieldText(query->value(1)), FieldText(query->value(2)),
            FieldText(query->value(3)), FieldText(query->value(4)), FieldText(query->value(5)),
            FieldText(query->value(6)), NumberText(ReadNumber(FieldText(query->value(7))))});
    }
    return offers;
}
