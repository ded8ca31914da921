#pragma once

#include <QDate>
#include <QString>
#include <vector>

struct SurplusPosting;

// How near a posting's expiry month is.
enum class ExpiryState {
    Unknown, // no readable month
    Expired, // the month has passed
    Soon,    // this month or one of the next kSoonMonths
    Later,
};

inline constexpr int kSoonMonths = 3;

// The state of an expiry month as postings keep it: the year's last two digits, then
// the month ("2603"; a year below 10 loses its leading zero: "501").
ExpiryState ExpiryStateOf(const QString& expire, const QDate& today);

// The orders the board can show its postings in.
enum class BoardOrder {
    AsRead,      // the board's own: the posting read last stands first
    ByExpiry,    // soonest expiry month first
    NewestFirst, // latest posting date first
};

// The postings, given in the order the server returned them, in the order the board
// shows them from the top. Postings without a readable month or date go last; ties
// keep the board's own order.
std::vector<SurplusPosting> ShownOrder(std::vector<SurplusPosting> postings, BoardOrder order);
