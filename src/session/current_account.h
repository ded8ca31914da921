#pragma once

#include "data/acting_member.h"

#include <QDate>
#include <QString>

// A text of a fixed width: padded with blanks on the right, longer values cut.
// Readers trim it with CleanText before showing it or sending it.
template <int Width> class FixedText {
public:
    FixedText() : text_(Width, QLatin1Char(' ')) {}
    FixedText& operator=(const QString& text) {
        text_ = text.left(Width).leftJustified(Width, QLatin1Char(' '));
        return *this;
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The logged-in account, mirroring the columns of the account table.
// An empty storeid means nobody is logged in; an empty mohafaza, an incomplete profile.
struct AccountRecord {
    FixedText<30> storename;
    FixedText<30> password;
    FixedText<50> storeadress;
    QString storeid;
    qint16 storetype = 0;
    QDate activeupto = ZeroDate();
    qint16 auth = 0;
    QString mohafaza;
    QString markaz;
    // Not a column: on a server-enforced marketplace, whether the server counts this
    // member among the operators, asked once when the account is loaded.
    bool serverOperator = false;

    // The date that a day count of 0 stands for.
    static QDate ZeroDate() { return QDate(1899, 12, 30); }
    // Texts empty, fixed-width texts all blanks, numbers 0, the zero date.
    void blank() { *this = AccountRecord{}; }
    bool loggedIn() const { return !storeid.isEmpty(); }
    bool profileComplete() const { return !mohafaza.isEmpty(); }
};

extern AccountRecord CurrentAccount;

// The member the account acts as in the stores: its number without leading zeros and its
// texts without the padding of the fixed-width fields.
ActingMember ActingMemberOf(const AccountRecord& account);
// The logged-in member, as the screens hand it to the stores.
inline ActingMember ActingAccount() {
    return ActingMemberOf(CurrentAccount);
}
