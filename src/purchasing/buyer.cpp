/*
 * Builds a Buyer from an account record, rewriting its number through ReadNumber and NumberText
 * and cleaning its texts with CleanText.
 */
#include "purchasing/buyer.h"

#include "data/field_text.h"
#include "session/current_account.h"
#include "util/number_text.h"

Buyer BuyerFromAccount(const AccountRecord& account) {
    return Buyer{NumberText(ReadNumber(account.storeid)), CleanText(account.storename.text()),
                 CleanText(account.mohafaza), CleanText(account.markaz)};
}
