#pragma once

#include <QString>
#include <optional>

// The member's own profile: the four fields of the account row the member edits.
struct Profile {
    QString storename;
    QString mohafaza;
    QString markaz;
    QString storeadress;
};

// The profile of an account; empty when there is no row or the query failed.
std::optional<Profile> ReadProfile(const QString& storeId);

// Why the profile cannot be stored as it is (a value longer than its column, or typed
// without a letter or digit), if so.
std::optional<QString> ProfileRefusal(const Profile& profile);
// Stores the four fields, each cleaned as member text (see CleanMemberText), in the account row of
// the key. False when refused (see ProfileRefusal) or when the statement failed (reported).
bool SaveProfile(const QString& key, const Profile& profile);
