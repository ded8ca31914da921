#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct ActingMember;
class Gateway;

// What the member typed and picked in the posting window.
struct SurplusDraft {
    QString drugName;
    QString expiry; // one of ExpiryEntries(), or empty when none was picked
    QString quantity;
    QString price;
};

enum class PostOutcome {
    Refused, // a check failed: nothing written, the member corrects the window
    TooLong, // the drug name does not fit its column
    Stored,
    Failed, // the server refused the insert (already reported)
};

// The widest drug name the surplus table holds.
inline constexpr int kSurplusDrugNameWidth = 70;

// The expiry months a posting may carry, as "YYMM" in ascending order: every month from
// January of the year before today's to December five years after it.
QStringList ExpiryEntries(const QDate& today);

// Checks the draft (a drug name over 4 characters, then an expiry, a quantity and a
// price above 0) and adds the posting under the member's account, dated by the clock.
PostOutcome PostSurplus(Gateway& gateway, const ActingMember& member, const SurplusDraft& draft,
                        const QDateTime& when);
