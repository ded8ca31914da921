/*
 * Reads and writes members' rows in duzozedomydata through a Gateway. AccountKey turns typed text
 * into the key the other functions look up; ReadPasswordState and CheckPassword read a key's
 * passhash rows. SetFirstPassword creates the row and stores the hash in one transaction, or
 * checks the password against a hash already there. ReadAccount builds an AccountRecord, reading
 * an empty password where the server enforces logins. A failed query gives nullopt or
 * LoginCheck::Failed, kept apart from an account that does not exist.
 */
#include "accounts/account_store.h"

#include "accounts/password_hash.h"
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/number_text.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The first non-empty password hash among the rows of a key (an older client may have
// left more than one row); empty when there is none.
QString FirstHash(QSqlQuery& query) {
    QString hash;
    while (query.next()) {
        if (hash.isEmpty())
            hash = FieldText(query.value(0));
    }
    return hash;
}

qint16 ToInt16(double value) {
    // Rounded, then clamped to qint16, so 40000 becomes 32767 and -40000 becomes -32768.
    const double rounded = RoundHalfEven(value, 0);
    return static_cast<qint16>(std::clamp(rounded, double(std::numeric_limits<qint16>::min()),
                                          double(std::numeric_limits<qint16>::max())));
}

QDate DayCountDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3e6) // beyond any calendar QDate keeps
        return AccountRecord::ZeroDate();
    // Whole days only: 1.7 gives ZeroDate plus 1 day, -0.5 gives ZeroDate minus 1 day.
    return AccountRecord::ZeroDate().addDays(static_cast<qint64>(std::floor(days)));
}

} // namespace

QString AccountKey(const QString& typed) {
    const double value = ReadNumber(typed);
    // Text with no number to read, or the number 0, gives an empty key; "12ab" gives the key
    // NumberText writes for 12.
    return value == 0 ? QString() : NumberText(value);
}

StoreResult<PasswordState> ReadPasswordState(Gateway& gateway, const QString& key) {
    auto query = gateway.select(
        QStringLiteral("SELECT passhash FROM duzozedomydata WHERE storeid = ?"), {key});
    // A failed query is kept apart from a key with no rows.
    if (!query)
        return std::nullopt;
    bool found = false;
    bool hashed = false;
    while (query->next()) {
        found = true;
        // Any one row with a non-empty hash makes the account HasPassword.
        hashed = hashed || !FieldText(query->value(0)).isEmpty();
    }
    if (!found)
        return PasswordState::NoAccount;
    return hashed ? PasswordState::HasPassword : PasswordState::NoPassword;
}

LoginCheck CheckPassword(Gateway& gateway, const QString& key, const QString& password) {
    auto query = gateway.select(
        QStringLiteral("SELECT passhash FROM duzozedomydata WHERE storeid = ?"), {key});
    // A failed select is reported as Failed, not as a wrong password.
    if (!query)
        return LoginCheck::Failed;
    return VerifyPassword(FirstHash(*query), password) ? LoginCheck::Admitted
                                                       : LoginCheck::WrongPassword;
}

LoginCheck SetFirstPassword(Gateway& gateway, const QString& key, const QString& password,
                            const QString& hash) {
    // Stays Failed unless the transaction sets it and commits.
    LoginCheck check = LoginCheck::Failed;
    const auto outcome = gateway.transaction([&](Transaction& tx) {
        const Dialect& dialect = tx.dialect();
        // PostgreSQL does not lock rows that do not exist yet: hold the table against
        // other writers (readers go on) until this registration commits.
        if (dialect.backend() == Backend::Postgres &&
            !tx.execute(QStringLiteral("LOCK TABLE duzozedomydata IN SHARE ROW EXCLUSIVE MODE")))
            return false;
        const QString table = dialect.lockedTable(QStringLiteral("duzozedomydata"));
        // Inserts a row only for a key that has none, so a repeated registration adds no second
        // row.
        if (!tx.execute(QStringLiteral("INSERT INTO duzozedomydata(storeid) SELECT ? WHERE NOT "
                                       "EXISTS (SELECT 1 FROM %1 WHERE storeid = ?)")
                            .arg(table),
                        {key, key}))
            return false;
        // The row stays locked until commit, so a second registration of the same key waits and
        // then finds this hash.
        auto query = tx.select(QStringLiteral("SELECT passhash FROM %1 WHERE storeid = ?%2")
                                   .arg(table, dialect.forUpdateSuffix()),
                               {key});
        if (!query)
            return false;
        const QString existing = FirstHash(*query);
        // A hash set by an earlier registration is never overwritten; the typed password is
        // checked against it instead.
        if (!existing.isEmpty()) {
            check = VerifyPassword(existing, password) ? LoginCheck::Admitted
                                                       : LoginCheck::WrongPassword;
            return true;
        }
        // Set before the update; if the update fails, the transaction does not commit and Failed
        // is returned.
        check = LoginCheck::Admitted;
        return tx.execute(
            QStringLiteral("UPDATE duzozedomydata SET passhash = ? WHERE storeid = ?"),
            {hash, key});
    });
    return outcome == Gateway::Outcome::Committed ? check : LoginCheck::Failed;
}

StoreResult<std::optional<AccountRecord>> ReadAccount(Gateway& gateway, const QString& key) {
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return std::nullopt;
    // Where the server checks each member's login, no desk reads a password column.
    auto query = gateway.select(
        QStringLiteral("SELECT storename, %1, storeadress, storeid, storetype, mohafaza, "
                       "markaz, auth, activeupto FROM duzozedomydata WHERE storeid = ?")
            .arg(*enforced ? QStringLiteral("''") : QStringLiteral("password")),
        {key});
    if (!query)
        return std::nullopt;
    // No row gives an empty optional, not nullopt, so callers can tell a missing account from a
    // failed read.
    if (!query->next())
        return std::optional<AccountRecord>();
    const auto text = [&](int column) { return CleanText(query->value(column).toString()); };
    AccountRecord account;
    account.storename = text(0);
    account.password = text(1);
    account.storeadress = text(2);
    account.storeid = FieldText(query->value(3));
    account.storetype = ToInt16(ReadNumber(text(4)));
    account.mohafaza = text(5);
    account.markaz = text(6);
    account.auth = ToInt16(ReadNumber(FieldText(query->value(7))));
    account.activeupto = DayCountDate(ReadNumber(FieldText(query->value(8))));
    return std::optional(account);
}
