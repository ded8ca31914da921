#pragma once

#include "data/store_result.h"

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

struct ActingMember;
class Gateway;

// One offer found by the discount search, its cells as the upper grid shows them.
struct FoundOffer {
    QString dates;
    QString storeid; // the offering warehouse's account number
    QString price;
    QString storename;
    QString diskout;
    QString drugname;
    QString quant;    // the warehouse's stock
    QString reserved; // every order line of that warehouse and drug, in any state
};

// At most this many offers come back from one search.
inline constexpr int kOfferSearchLimit = 50;

// The LIKE pattern of a typed fragment, folded for search (util/search_folding.h) and
// compared with the folded names: every blank becomes "%", and the fragment
// is wrapped in "%%" on both sides, so the words must appear in the typed order.
// "%" and "_" typed stay wildcards; "!" is the escape character (a typed one doubled),
// and NULs are dropped.
QString SearchPattern(const QString& typed);

// The quantity already ordered from an offer "o" (its warehouse and drug), in every state,
// empty (NULL) when nothing was ordered. On a server-enforced marketplace a pharmacy
// reads only its own order lines: the sum comes from the server's own function there.
QString ReservedQuantitySql(const Gateway& gateway);

// The search statement on the gateway's database: the best discounts of one governorate
// whose name matches a pattern (bound values: pattern, governorate), with the reserved
// quantity summed for the found offers only. The names are looked up in the server's
// dictionary of names (Gateway::nameDictionary) when one is given, else each offer's name
// is folded as it is read.
QString OfferSearchSql(const Gateway& gateway, const QString& nameDictionary);

// The statement a search runs, with its bound values; no statement when no offer can match.
struct OfferSearchStatement {
    QString sql;
    QVariantList values;
};

// The statement of the search for a typed fragment in a governorate. Where the server keeps
// a dictionary of names, it is asked first which names hold the fragment: the offers of a
// few names are read through the name index, a common fragment walks the discount index.
// Nothing when the dictionary could not be read (reported by the gateway).
std::optional<OfferSearchStatement> PrepareOfferSearch(Gateway& gateway, const QString& governorate,
                                                       const QString& typed);

// Offers of the member's governorate matching the typed fragment, best discount first.
// Nothing (and no statement) for an empty fragment.
StoreResult<std::vector<FoundOffer>> SearchOffers(Gateway& gateway, const ActingMember& member,
                                                  const QString& typed);
