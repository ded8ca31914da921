#include "purchasing/buyer.h"

#include "app/current_account.h"
#include "data/field_text.h"
#include "util/number_text.h"

Buyer BuyerFromAccount(const AccountRecord& account) {
    return Buyer{NumberText(ReadNumber(account.storeid)), CleanText(account.storename.text()),
                 CleanText(account.mohafaza), CleanText(account.markaz)};
}
