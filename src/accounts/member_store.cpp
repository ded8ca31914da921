/*
 * Lists and changes member accounts for the administration on either kind of marketplace. Each
 * change first asks OpenedServerEnforced what the gateway reaches. On a server-enforced
 * marketplace it calls a rukna server function, and the server decides whether the caller may make
 * the change. Otherwise it writes the duzozedomydata table directly. Rename, address and type
 * changes share UpdateColumn, while deletion and password changes branch themselves, because their
 * server functions and stored values differ.
 */
#include "accounts/member_store.h"

#include "accounts/password_hash.h"
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"

namespace {

// Reported in both branches of SetMemberPassword when neither a SCRAM verifier nor a local hash
// could be made.
const QString kNoPasswordHash = QStringLiteral("تعذر حساب بصمة كلمة المرور");

// On a server-enforced marketplace only the operator's functions change other members'
// accounts, and the server decides who the operator is.
StoreResult<> CallOperatorFunction(Gateway& gateway, const QString& call,
                                   const QVariantList& values) {
    // Only success or failure is kept; the function's answer itself is discarded.
    return Succeeded(CallServerFunction(gateway, call, values).has_value());
}

StoreResult<> UpdateColumn(Gateway& gateway, const QString& column, const QVariant& value,
                           const QString& storeid) {
    // Empty when the kind of marketplace could not be learned, and then nothing is written.
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return std::nullopt;
    // The server gets the value as text whatever its type, e.g. storetype 3 travels as the text
    // "3".
    if (*enforced)
        return CallOperatorFunction(gateway,
                                    QStringLiteral("SELECT rukna.set_member_field(?, ?, ?)"),
                                    {storeid, column, value.toString()});
    // A column name cannot be a bound parameter, so it goes into the statement text; value and
    // storeid are bound.
    return Succeeded(gateway.execute(
        QStringLiteral("UPDATE duzozedomydata SET %1 = ? WHERE storeid = ?").arg(column),
        {value, storeid}));
}

} // namespace

// Every value is turned to text with FieldText, storetype included. A table without rows gives a
// successful empty list, unlike a failed select, which gives an empty result.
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
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return std::nullopt;
    // There the member's login goes with the account.
    if (*enforced)
        return CallOperatorFunction(gateway, QStringLiteral("SELECT rukna.delete_member(?)"),
                                    {storeid});
    return Succeeded(
        gateway.execute(QStringLiteral("DELETE FROM duzozedomydata WHERE storeid = ?"), {storeid}));
}

StoreResult<> SetMemberPassword(Gateway& gateway, const QString& storeid, const QString& password) {
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return std::nullopt;
    if (*enforced) {
        // The server checks the member's own login password; only its SCRAM verifier,
        // computed here, travels.
        const auto verifier = ScramVerifier(gateway.database(), MemberRole(storeid), password);
        if (!verifier) {
            gateway.reportError(kNoPasswordHash);
            return std::nullopt;
        }
        return CallOperatorFunction(gateway,
                                    QStringLiteral("SELECT rukna.set_member_password(?, ?)"),
                                    {storeid, *verifier});
    }
    // Without server enforcement the Argon2id hash is stored in passhash through UpdateColumn; an
    // empty hash means libsodium failed, and then nothing is written.
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        gateway.reportError(kNoPasswordHash);
        return std::nullopt;
    }
    return UpdateColumn(gateway, QStringLiteral("passhash"), hash, storeid);
}
