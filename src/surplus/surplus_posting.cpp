/*
 * Offers the expiry months for the posting window and turns a member's surplus draft into one row
 * of the surplus table. PostSurplus cleans and reads the draft, and returns an outcome without
 * writing when a check fails. Otherwise it inserts the row with the member's account, governorate,
 * district and a stamp of the given time.
 */
#include "surplus/surplus_posting.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/clock.h"
#include "util/member_text.h"
#include "util/number_text.h"
#include "util/trade_limits.h"

namespace {

// Above 0 and within what the table's REAL columns hold.
bool IsPositive(double value) {
    return value > 0 && FitsRealColumn(value);
}

} // namespace

QStringList ExpiryEntries(const QDate& today) {
    QStringList entries;
    // Seven years of twelve months give 84 entries. Each year keeps its last two digits,
    // zero-padded, so a year ending in 05 with month 3 yields "0503".
    for (int year = today.year() - 1; year <= today.year() + 5; ++year) {
        for (int month = 1; month <= 12; ++month)
            entries.append(QStringLiteral("%1%2")
                               .arg(year % 100, 2, 10, QLatin1Char('0'))
                               .arg(month, 2, 10, QLatin1Char('0')));
    }
    return entries;
}

PostOutcome PostSurplus(Gateway& gateway, const ActingMember& member, const SurplusDraft& draft,
                        const QDateTime& when) {
    const QString drugName = CleanMemberText(draft.drugName);
    const double expiry = ReadNumber(draft.expiry);
    const double quantity = ReadNumber(draft.quantity);
    const double price = ReadNumber(draft.price);
    // A failed content check returns Refused before the width check is reached, so TooLong means
    // every other check passed.
    if (drugName.size() <= 4 || !HasLetterOrDigit(drugName) || !IsPositive(expiry) ||
        !IsQuantityInRange(quantity) || !IsPriceInRange(price))
        return PostOutcome::Refused;
    if (drugName.size() > kSurplusDrugNameWidth)
        return PostOutcome::TooLong;
    const bool stored = gateway.execute(
        QStringLiteral("INSERT INTO duzozedorawakid (storeid, storename, drugname, quant, price, "
                       "expire, mohafaza, markaz, datee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {member.number, member.name, drugName, quantity, price, NumberText(expiry),
         member.governorate, member.district, DateStamp(when)});
    return stored ? PostOutcome::Stored : PostOutcome::Failed;
}
