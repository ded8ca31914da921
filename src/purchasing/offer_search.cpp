#include "purchasing/offer_search.h"

#include "data/acting_member.h"
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/name_dictionary.h"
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

StoreResult<std::vector<FoundOffer>> SearchOffers(Gateway& gateway, const ActingMember& member,
                                                  const QString& typed) {
    std::vector<FoundOffer> offers;
    if (typed.isEmpty())
        return offers;
    // Open first: the statement depends on what the server enforces.
    if (!OpenedServerEnforced(gateway).has_value())
        return std::nullopt;
    auto query = gateway.select(OfferSearchSql(gateway, gateway.nameDictionary()),
                                {SearchPattern(typed), member.governorate});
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
