/*
 * Loads the account of a key into CurrentAccount. It reads the row on the program-wide connection
 * and, on a server-enforced marketplace, also asks the server whether the member is an operator.
 */
#include "accounts/load_account.h"

#include "accounts/account_store.h"
#include "accounts/member_login.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "util/dialogs.h"

bool LoadAccount(const QString& key) {
    // Blanked first, so every early return leaves nobody logged in; a failed read returns false
    // without a message of its own here.
    CurrentAccount.blank();
    Gateway& gateway = DbConnection();
    const auto account = ReadAccount(gateway, key);
    if (!account)
        return false;
    if (!*account) {
        ShowMessage(QStringLiteral("لا يوجد حساب بهذا الرقم، سجل الدخول مرة اخرى"),
                    MessageIcon::Exclamation);
        return false;
    }
    AccountRecord loaded = **account;
    if (gateway.serverEnforced()) {
        const auto isOperator = ReadServerOperator(gateway);
        if (!isOperator)
            return false;
        loaded.serverOperator = *isOperator;
    }
    CurrentAccount = loaded;
    return true;
}
