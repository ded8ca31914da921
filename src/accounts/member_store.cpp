#include "accounts/member_store.h"

#include "accounts/password_hash.h"
#include "data/field_text.h"
#include "data/gateway.h"

namespace MemberStore {

std::vector<MemberRow> LoadMembers() {
    std::vector<MemberRow> members;
    auto query =
        SelectSql(QStringLiteral("SELECT storename,storeid,mohafaza,markaz,storetype,"
                                 "storeadress FROM duzozedomydata ORDER BY mohafaza,markaz"));
    if (!query)
        return members;
    while (query->next()) {
        members.push_back({FieldText(query->value(0)), FieldText(query->value(1)),
                           FieldText(query->value(2)), FieldText(query->value(3)),
                           FieldText(query->value(4)), FieldText(query->value(5))});
    }
    return members;
}

namespace {
bool UpdateColumn(const QString& column, const QVariant& value, const QString& storeid) {
    return ExecuteSql(
        QStringLiteral("UPDATE duzozedomydata SET %1 = ? WHERE storeid = ?").arg(column),
        {value, storeid});
}
} // namespace

bool Rename(const QString& storeid, const QString& name) {
    return UpdateColumn(QStringLiteral("storename"), name, storeid);
}

bool ChangeAddress(const QString& storeid, const QString& address) {
    return UpdateColumn(QStringLiteral("storeadress"), address, storeid);
}

bool ChangeType(const QString& storeid, int storetype) {
    return UpdateColumn(QStringLiteral("storetype"), storetype, storeid);
}

bool Delete(const QString& storeid) {
    return ExecuteSql(QStringLiteral("DELETE FROM duzozedomydata WHERE storeid = ?"), {storeid});
}

bool SetPassword(const QString& storeid, const QString& password) {
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        DbConnection().reportError(QStringLiteral("تعذر حساب بصمة كلمة المرور"));
        return false;
    }
    return UpdateColumn(QStringLiteral("passhash"), hash, storeid);
}

} // namespace MemberStore
