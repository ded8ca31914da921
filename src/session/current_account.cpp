/*
 * Holds the one process-wide logged-in account and turns it into the acting member that the stores
 * take.
 */
#include "session/current_account.h"

#include "data/field_text.h"
#include "util/number_text.h"

AccountRecord CurrentAccount;

ActingMember ActingMemberOf(const AccountRecord& account) {
    return ActingMember{NumberText(ReadNumber(account.storeid)),
                        CleanText(account.storename.text()), CleanText(account.mohafaza),
                        CleanText(account.markaz), account.storetype};
}
