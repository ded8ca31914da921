#pragma once

#include "session/current_account.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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
QString ReservationEntry(const AccountRecord& member);
// True when one of the text's entries ends in the account number.
bool HasReserved(const QString& reservations, const QString& accountNumber);
// The reason a reservation of the posting (as last read) is refused, checked in the
// order the board always used; nothing when it may go ahead.
std::optional<ReserveOutcome> ReservationRefusal(const SurplusPosting& posting,
                                                 const AccountRecord& member);

// The surplus postings and their reservations, on one connection.
class SurplusStore {
public:
    explicit SurplusStore(Gateway& gateway);

    // The postings of a governorate by district, then member name; nothing when the
    // query failed (reported).
    std::optional<std::vector<SurplusPosting>> board(const QString& governorate);

    // Appends the member's entry to the postings of that drug by the posting member.
    // The server re-checks "already reserved" and "full" on each row in the same
    // statement, so that two members reserving at once cannot both pass a stale check.
    ReserveOutcome reserve(const SurplusPosting& posting, const AccountRecord& member);

    // Removes the member's own postings of the drug.
    bool deleteOwn(const QString& drugname, const AccountRecord& member);
    // Removes every posting of the drug, whoever posted it and wherever.
    bool deleteEverywhere(const QString& drugname);

private:
    ReserveOutcome refusalOnServer(const SurplusPosting& posting, const QString& accountNumber);

    Gateway& gateway_;
};

// The board's operator code admits the typed answer: both read as numbers, equal, and
// the code set (an empty code, or one that reads as 0, admits nobody).
bool IsBoardCode(const QString& typed, const QString& boardCode);
