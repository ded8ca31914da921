/*
 * Checks a menu command's entry conditions against CurrentAccount and stops at the first one that
 * fails, showing its message. The account type is checked only after the login and profile checks
 * pass.
 */
#include "session/menu_gate.h"

#include "session/current_account.h"
#include "util/dialogs.h"

bool MenuGate(bool needsProfile, AccountTypeRule rule) {
    if (!CurrentAccount.loggedIn()) {
        ShowMessage(QStringLiteral("سجل الدخول اولا"));
        return false;
    }
    if (needsProfile && !CurrentAccount.profileComplete()) {
        ShowMessage(QStringLiteral("برجاء اكمال بياناتك اولا من  قائمة الدخول ثم حسابي"));
        return false;
    }
    const qint16 type = CurrentAccount.storetype;
    switch (rule) {
    case AccountTypeRule::Any:
        return true;
    case AccountTypeRule::PharmacyOnly:
        if (type <= 1)
            return true;
        ShowMessage(QStringLiteral("لا يجوز للمخزن الدخول كصيدلية"));
        return false;
    case AccountTypeRule::WarehouseOnly:
        if (type == 2)
            return true;
        break;
    case AccountTypeRule::WarehouseOrAbove:
        if (type >= 2)
            return true;
        break;
    }
    // Both warehouse rules end here when the type does not match, and they share one message. The
    // pharmacy rule returns before it reaches this line.
    ShowMessage(QStringLiteral("انت مكود كصيدلية وليس كمخزن"));
    return false;
}
