/*
 * Lists, reserves and deletes the surplus postings of the duzozedorawakid table. A reservation is
 * an entry appended to a posting's chating text. ReservationRefusal first checks the copy the
 * board last read. ReserveSurplus then either calls the server's function on a server-enforced
 * marketplace or runs one conditional UPDATE that rechecks the row. When that UPDATE changes
 * nothing, RefusalOnServer reads the row again to say why. Deleting everywhere also goes through a
 * server function when the marketplace is server-enforced.
 */
#include "surplus/surplus_store.h"

#include "data/acting_member.h"
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/input_dialog.h"
#include "util/number_text.h"

#include <utility>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kSeparator = QStringLiteral("  -  ");

// A LIKE pattern that matches the text literally, with "!" as the escape character.
QString LiteralPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() * 2);
    // Each of "!", "%", "_" and "[" gets a "!" before it, so "5_1" becomes "5!_1". "[" is included
    // because some servers read it as the start of a character set.
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_') ||
            c == QLatin1Char('['))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return escaped;
}

// Nothing was appended: the server's current text says why.
ReserveOutcome RefusalOnServer(Gateway& gateway, const ActingMember& member,
                               const SurplusPosting& posting) {
    // Reads every matching row again. A row carrying the member's number gives AlreadyReserved at
    // once; otherwise any row over the limit gives Full; otherwise the answer is Gone, which is
    // also the answer when no row matches.
    auto query = gateway.select(
        QStringLiteral("SELECT chating FROM duzozedorawakid WHERE storeid = ? AND drugname = ?"),
        {posting.storeid, posting.drugname});
    if (!query)
        return ReserveOutcome::Failed;
    bool full = false;
    while (query->next()) {
        const QString reservations = FieldText(query->value(0));
        if (HasReserved(reservations, member.number))
            return ReserveOutcome::AlreadyReserved;
        full = full || reservations.size() > kReservationTextLimit;
    }
    return full ? ReserveOutcome::Full : ReserveOutcome::Gone;
}

// A member may not write another's posting on a server-enforced marketplace: the server's
// function appends the entry, with the member's name as its account has it.
ReserveOutcome ReserveOnServer(Gateway& gateway, const SurplusPosting& posting) {
    // The function answers with one word. Each known word maps to its outcome, and any other word
    // is reported together with the word and read as Failed.
    const auto outcome =
        CallServerFunction(gateway, QStringLiteral("SELECT rukna.reserve_surplus(?, ?)"),
                           {posting.storeid, posting.drugname});
    if (!outcome)
        return ReserveOutcome::Failed;
    static const std::pair<QLatin1String, ReserveOutcome> outcomes[] = {
        {QLatin1String("reserved"), ReserveOutcome::Reserved},
        {QLatin1String("already"), ReserveOutcome::AlreadyReserved},
        {QLatin1String("full"), ReserveOutcome::Full},
        {QLatin1String("own"), ReserveOutcome::OwnPosting},
        {QLatin1String("gone"), ReserveOutcome::Gone}};
    const QString word = outcome->toString();
    for (const auto& [name, result] : outcomes) {
        if (word == name)
            return result;
    }
    gateway.reportError(QStringLiteral("رفض الخادم الحجز (%1)").arg(word));
    return ReserveOutcome::Failed;
}

} // namespace

// The entry opens with a line break, so appending it to an empty text gives "\r\n<name>  -
// <number>", and entries never run together.
QString ReservationEntry(const ActingMember& member) {
    return kLineBreak + member.name + kSeparator + member.number;
}

// Each entry ends in "  -  <number>" followed by the next entry's line break or by
// the end of the text; a closing line break makes both cases one.
bool HasReserved(const QString& reservations, const QString& accountNumber) {
    // With "\r\nA  -  12\r\nB  -  123", number 12 finds "  -  12\r\n" but number 1 finds nothing,
    // because "  -  1" must be followed by a line break.
    return (reservations + kLineBreak).contains(kSeparator + accountNumber + kLineBreak);
}

std::optional<ReserveOutcome> ReservationRefusal(const SurplusPosting& posting,
                                                 const ActingMember& member) {
    // Refusals come in a fixed order: already reserved, then full, then an empty row, then own
    // posting. So a full posting reads as Full even when it is the member's own.
    if (HasReserved(posting.chating, member.number))
        return ReserveOutcome::AlreadyReserved;
    if (posting.chating.size() > kReservationTextLimit)
        return ReserveOutcome::Full;
    if (CleanText(posting.drugname).isEmpty())
        return ReserveOutcome::EmptyRow;
    // Account numbers compare as numbers, so "012" and "12" count as the same member.
    if (ReadNumber(posting.storeid) == ReadNumber(member.number))
        return ReserveOutcome::OwnPosting;
    return std::nullopt;
}

StoreResult<std::vector<SurplusPosting>> ListSurplus(Gateway& gateway, const ActingMember& member) {
    auto query = gateway.select(
        QStringLiteral("SELECT drugname, expire, quant, diskout, price, storename, storeid, "
                       "markaz, datee, chating FROM duzozedorawakid WHERE mohafaza = ? "
                       "ORDER BY markaz, storename"),
        {member.governorate});
    if (!query)
        return std::nullopt;
    std::vector<SurplusPosting> postings;
    while (query->next()) {
        // The values follow the SELECT's column order, which must match the member order of
        // SurplusPosting.
        postings.push_back({FieldText(query->value(0)), FieldText(query->value(1)),
                            FieldText(query->value(2)), FieldText(query->value(3)),
                            FieldText(query->value(4)), FieldText(query->value(5)),
                            FieldText(query->value(6)), FieldText(query->value(7)),
                            FieldText(query->value(8)), FieldText(query->value(9))});
    }
    return postings;
}

ReserveOutcome ReserveSurplus(Gateway& gateway, const ActingMember& member,
                              const SurplusPosting& posting) {
    // This check uses the board's possibly stale copy; the UPDATE below checks the row again.
    if (const auto refusal = ReservationRefusal(posting, member))
        return *refusal;
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return ReserveOutcome::Failed;
    if (*enforced)
        return ReserveOnServer(gateway, posting);
    const Dialect& dialect = gateway.dialect();
    const QString text = QStringLiteral("COALESCE(chating, '')");
    // The first arg fills %1 and %2, the next fills %3 with the limit, and the last fills %4. That
    // gives "SET chating = concat(text, ?) WHERE ... AND length(text) <= 100 AND concat(text, ?)
    // NOT LIKE ? ESCAPE '!'". Appending a line break before matching makes the last entry end in
    // one, as in HasReserved.
    const QString sql =
        QStringLiteral("UPDATE duzozedorawakid SET chating = %1 WHERE storeid = ? AND drugname = ? "
                       "AND %2 <= %3 AND %4 NOT LIKE ? ESCAPE '!'")
            .arg(dialect.concat(text, QStringLiteral("?")), dialect.length(text))
            .arg(kReservationTextLimit)
            .arg(dialect.concat(text, QStringLiteral("?")));
    const QString reservedPattern = QLatin1Char('%') +
                                    LiteralPattern(kSeparator + member.number + kLineBreak) +
                                    QLatin1Char('%');
    int rows = 0;
    // Parameters follow the placeholders in order: the entry, the posting's storeid and drugname,
    // the line break appended for the match, then the pattern.
    if (!gateway.execute(sql,
                         {ReservationEntry(member), posting.storeid, posting.drugname, kLineBreak,
                          reservedPattern},
                         &rows))
        return ReserveOutcome::Failed;
    // No changed row means the posting is gone or a recheck failed on the server, so
    // RefusalOnServer reads which.
    return rows > 0 ? ReserveOutcome::Reserved : RefusalOnServer(gateway, member, posting);
}

StoreResult<> DeleteOwnSurplus(Gateway& gateway, const ActingMember& member,
                               const QString& drugname) {
    // Binding the member's own number limits the delete to that member's rows of the drug.
    return Succeeded(gateway.execute(
        QStringLiteral("DELETE FROM duzozedorawakid WHERE storeid = ? AND drugname = ?"),
        {member.number, drugname}));
}

StoreResult<> DeleteSurplusEverywhere(Gateway& gateway, const QString& drugname) {
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return std::nullopt;
    if (*enforced)
        return Succeeded(CallServerFunction(gateway,
                                            QStringLiteral("SELECT rukna.delete_surplus_drug(?)"),
                                            {drugname})
                             .has_value());
    return Succeeded(gateway.execute(
        QStringLiteral("DELETE FROM duzozedorawakid WHERE drugname = ?"), {drugname}));
}

bool IsBoardCode(const QString& typed, const QString& boardCode) {
    const double code = ReadNumber(CleanText(boardCode));
    return code != 0 && !IsCancelledInput(typed) && ReadNumber(typed) == code;
}
