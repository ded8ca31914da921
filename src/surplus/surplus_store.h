#pragma once

#include "data/store_result.h"

#include <QString>
#include <optional>
#include <vector>

struct ActingMember;
class Gateway;

// One surplus posting as the board shows it: every field as text, the way the
// database returns it.
struct SurplusPosting {
    QString drugname;
    QString expire;
    QString quant;
    QString diskout;
    QString price;
    QString storename;
    QString storeid; // the posting member's account number
    QString markaz;
    QString datee;
    QString chating; // the reservations, one "<line break><name>  -  <number>" each
};

// What a reservation came to.
enum class ReserveOutcome {
    Reserved,
    AlreadyReserved, // an entry already carries the member's account number
    Full,            // the reservation text is over 100 characters
    EmptyRow,        // no posting selected (a filler row)
    OwnPosting,      // members do not reserve their own stock
    Gone,            // the posting was deleted meanwhile
    Failed,          // the server refused the statement (already reported)
};

// The reservation text accepts new entries while it holds this many characters or fewer.
inline constexpr int kReservationTextLimit = 100;

// The entry a member appends to a posting's reservation text.
QString ReservationEntry(const ActingMember& member);
// True when one of the text's entries ends in the account number.
bool HasReserved(const QString& reservations, const QString& accountNumber);
// The reason a reservation of the posting (as last read) is refused, checked in the
// order the board always used; nothing when it may go ahead.
std::optional<ReserveOutcome> ReservationRefusal(const SurplusPosting& posting,
                                                 const ActingMember& member);

// The postings of the member's governorate by district, then member name.
StoreResult<std::vector<SurplusPosting>> ListSurplus(Gateway& gateway, const ActingMember& member);

// Appends the member's entry to the postings of that drug by the posting member.
// The server re-checks "already reserved" and "full" on each row in the same
// statement, so that two members reserving at once cannot both pass a stale check.
ReserveOutcome ReserveSurplus(Gateway& gateway, const ActingMember& member,
                              const SurplusPosting& posting);

// Removes the member's own postings of the drug.
StoreResult<> DeleteOwnSurplus(Gateway& gateway, const ActingMember& member,
                               const QString& drugname);
// Removes every posting of the drug, whoever posted it and wherever.
StoreResult<> DeleteSurplusEverywhere(Gateway& gateway, const QString& drugname);

// The board's operator code admits the typed answer: both read as numbers, equal, and
// the code set (an empty code, or one that reads as 0, admits nobody).
bool IsBoardCode(const QString& typed, const QString& boardCode);
