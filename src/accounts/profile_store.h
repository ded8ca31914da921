#pragma once

#include "data/store_result.h"

#include <QString>
#include <optional>

class Gateway;

// The member's own profile: the four fields of the account row the member edits.
struct Profile {
    QString storename;
    QString mohafaza;
    QString markaz;
    QString storeadress;
};

// The profile of an account; an empty optional when there is no such row.
StoreResult<std::optional<Profile>> ReadProfile(Gateway& gateway, const QString& storeId);

// Why the profile cannot be stored as it is (a value longer than its column, or typed
// without a letter or digit), if so.
std::optional<QString> ProfileRefusal(const Profile& profile);
// Stores the four fields, each cleaned as member text (see CleanMemberText), in the account row of
// the key. Empty when refused (see ProfileRefusal) or when the statement failed; both are
// reported through the gateway.
StoreResult<> SaveProfile(Gateway& gateway, const QString& key, const Profile& profile);
