/*
 * Reads, checks and stores the four profile fields of a member's own account row. SaveProfile
 * first asks ProfileRefusal and reports any refusal through the gateway. Otherwise it writes each
 * field as cleaned by CleanMemberText in a single UPDATE keyed by the account number.
 */
#include "accounts/profile_store.h"

#include "data/field_text.h"
#include "data/gateway.h"
#include "util/member_text.h"

#include <QSqlQuery>

StoreResult<std::optional<Profile>> ReadProfile(Gateway& gateway, const QString& storeId) {
    auto query =
        gateway.select(QStringLiteral("SELECT storename, mohafaza, markaz, storeadress FROM "
                                      "duzozedomydata WHERE storeid = ?"),
                       {storeId});
    if (!query)
        return std::nullopt;
    // No row gives a present but empty optional, kept apart from a failed query, which gives an
    // empty result.
    if (!query->next())
        return std::optional<Profile>();
    return Profile{FieldText(query->value(0)), FieldText(query->value(1)),
                   FieldText(query->value(2)), FieldText(query->value(3))};
}

std::optional<QString> ProfileRefusal(const Profile& profile) {
    struct Field {
        const QString& value;
        int width;
        const char16_t* caption;
    };
    // Widths are checked on the cleaned text, not on what was typed.
    const Field fields[] = {{profile.storename, 30, u"اسم الصيدلية او المخزن"},
                            {profile.mohafaza, 30, u"المحافظة"},
                            {profile.markaz, 30, u"المركز"},
                            {profile.storeadress, 50, u"تكملة العنوان"}};
    // Fields are checked in this order, and only the first problem found is returned.
    for (const Field& field : fields) {
        const QString clean = CleanMemberText(field.value);
        if (clean.size() > field.width)
            return QStringLiteral("%1 لا يزيد عن %2 حرفا")
                .arg(QString::fromUtf16(field.caption))
                .arg(field.width);
        // A field may stay empty, but what is typed in it must be readable.
        if (!field.value.isEmpty() && !HasLetterOrDigit(clean))
            return QStringLiteral("%1 يجب ان يحتوي علي حروف او ارقام")
                .arg(QString::fromUtf16(field.caption));
    }
    return std::nullopt;
}

StoreResult<> SaveProfile(Gateway& gateway, const QString& key, const Profile& profile) {
    if (const auto refusal = ProfileRefusal(profile)) {
        gateway.reportError(*refusal);
        return std::nullopt;
    }
    // An empty field is stored as the empty text, never as NULL (a null QString binds as NULL).
    const auto stored = [](const QString& text) {
        const QString clean = CleanMemberText(text);
        return clean.isEmpty() ? QStringLiteral("") : clean;
    };
    return Succeeded(
        gateway.execute(QStringLiteral("UPDATE duzozedomydata SET storename = ?, mohafaza = ?, "
                                       "markaz = ?, storeadress = ? WHERE storeid = ?"),
                        {stored(profile.storename), stored(profile.mohafaza),
                         stored(profile.markaz), stored(profile.storeadress), key}));
}
