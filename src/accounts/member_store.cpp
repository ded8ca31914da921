#include "accounts/member_store.h"

#include "accounts/password_hash.h"
#include "data/field_text.h"
#include "data/gateway.h"

namespace {

StoreResult<> UpdateColumn(Gateway& gateway, const QString& column, const QVariant& value,
                           const QString& storeid) {
    return Succeeded(gateway.execute(
        QStringLiteral("UPDATE duzozedomydata SET %1 = ? WHERE storeid = ?").arg(column),
        {value, storeid}));
}

} // namespace

StoreResult<std::vector<MemberRow>> ListMembers(Gateway& gateway) {
    auto query =
        gateway.select(QStringLiteral("SELECT storename,storeid,mohafaza,markaz,storetype,"
                                      "storeadress FROM duzozedomydata ORDER BY mohafaza,markaz"));
    if (!query)
        return std::nullopt;
    std::vector<MemberRow> members;
    while (query->next()) {
        members.push_back({FieldText(query->value(0)), FieldText(query->value(1)),
                           FieldText(query->value(2)), FieldText(query->value(3)),
                           FieldText(query->value(4)), FieldText(query->value(5))});
    }
    return members;
}

StoreResult<> RenameMember(Gateway& gateway, const QString& storeid, const QString& name) {
    return UpdateColumn(gateway, QStringLiteral("storename"), name, storeid);
}

StoreResult<> ChangeMemberAddress(Gateway& gateway, const QString& storeid,
                                  const QString& address) {
    return UpdateColumn(gateway, QStringLiteral("storeadress"), address, storeid);
}

StoreResult<> ChangeMemberType(Gateway& gateway, const QString& storeid, int storetype) {
    return UpdateColumn(gateway, QStringLiteral("storetype"), storetype, storeid);
}

StoreResult<> DeleteMember(Gateway& gateway, const QString& storeid) {
    return Succeeded(
        gateway.execute(QStringLiteral("DELETE FROM duzozedomydata WHERE storeid = ?"), {storeid}));
}

StoreResult<> SetMemberPassword(Gateway& gateway, const QString& storeid, const QString& password) {
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        gateway.reportError(QStringLiteral("تعذر حساب بصمة كلمة المرور"));
        return std::nullopt;
    }
    return UpdateColumn(gateway, QStringLiteral("passhash"), hash, storeid);
}
