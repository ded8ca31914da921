#include "accounts/load_account.h"

#include "accounts/account_store.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "util/dialogs.h"

bool LoadAccount(const QString& key) {
    CurrentAccount.blank();
    const auto account = ReadAccount(DbConnection(), key);
    if (!account)
        return false;
    if (!*account) {
        ShowMessage(QStringLiteral("لا يوجد حساب بهذا الرقم، سجل الدخول مرة اخرى"),
                    MessageIcon::Exclamation);
        return false;
    }
    CurrentAccount = **account;
    return true;
}
