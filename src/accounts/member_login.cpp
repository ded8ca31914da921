/*
 * Carries out the guest-side and member-side steps of logging in on a server-enforced marketplace.
 * Status and registration go through the guest connection as calls of rukna server functions,
 * whose text answers are mapped onto enums. A member connection is opened separately under the
 * member's role and, when admitted, handed back for the caller to install. ReturnToGuestConnection
 * swaps the program-wide connection back to a fresh guest one, and ReadServerOperator asks the
 * server about the logged-in member's role.
 */
#include "accounts/member_login.h"

#include "data/enforced_server.h"
#include "data/field_text.h"
#include "session/current_account.h"
#include "session/settings.h"

namespace {

// The member's connection opens beside the guest's, which it then replaces.
const QString kMemberConnectionName = QStringLiteral("rukna_member");

// The server's one text answer to a function call; empty after a reported failure.
StoreResult<QString> CallText(Gateway& gateway, const QString& sql, const QVariantList& values) {
    const auto answer = CallServerFunction(gateway, sql, values);
    if (!answer)
        return std::nullopt;
    return FieldText(*answer);
}

} // namespace

StoreResult<MemberStatus> ReadMemberStatus(Gateway& guest, const QString& key) {
    const auto status = CallText(guest, QStringLiteral("SELECT rukna.member_status(?)"), {key});
    if (!status)
        return std::nullopt;
    // Any answer other than the two known words, an empty one included, counts as Unknown.
    if (*status == QLatin1String("active"))
        return MemberStatus::Active;
    if (*status == QLatin1String("no_login"))
        return MemberStatus::NoLogin;
    return MemberStatus::Unknown;
}

StoreResult<Registration> RegisterMember(Gateway& guest, const QString& key,
                                         const QString& password) {
    // Opened before the verifier is made, because ScramVerifier is given the guest's database
    // handle.
    if (!guest.open())
        return std::nullopt;
    const auto verifier = ScramVerifier(guest.database(), MemberRole(key), password);
    if (!verifier) {
        guest.reportError(QStringLiteral("تعذر تجهيز كلمة المرور للارسال، حاول مرة اخرى"));
        return std::nullopt;
    }
    const auto answer =
        CallText(guest, QStringLiteral("SELECT rukna.register_member(?, ?)"), {key, *verifier});
    if (!answer)
        return std::nullopt;
    if (*answer == QLatin1String("registered"))
        return Registration::Registered;
    if (*answer == QLatin1String("taken"))
        return Registration::Taken;
    // Any other answer is a failure, reported with the server's own words after the fixed prefix.
    guest.reportError(QStringLiteral("رفض الخادم تسجيل الرقم: ") + *answer);
    return std::nullopt;
}

MemberConnection ConnectAsMember(const ConnectionSettings& guest, const QString& key,
                                 const QString& password, Gateway::ErrorSink sink) {
    ConnectionSettings settings = guest;
    settings.user = MemberRole(key);
    settings.password = password;
    MemberConnection connection;
    // The temporary sink writes the open failure into connection.failure by reference. It never
    // outlives connection: on failure the gateway dies with this local at return, and on success
    // the caller's sink replaces it first.
    auto gateway = std::make_unique<Gateway>(settings, kMemberConnectionName);
    gateway->setErrorSink([&connection](const QString& error) { connection.failure = error; });
    if (!gateway->open()) {
        // The words for a refused password, whatever the role (neither says which): libpq's
        // from the server, PgBouncer's when the desk reaches the server through it.
        connection.wrongPassword =
            connection.failure.contains(QLatin1String("password authentication failed")) ||
            connection.failure.contains(QLatin1String("SASL authentication failed"));
        return connection;
    }
    gateway->setErrorSink(std::move(sink));
    connection.gateway = std::move(gateway);
    return connection;
}

bool MemberConnectionInstalled() {
    // Tests the connected user against the prefix MemberRole gives for an empty key; the guest
    // login of the settings is told apart by not starting with it.
    return HasGateway() && DbConnection().settings().user.startsWith(MemberRole(QString()));
}

void ReturnToGuestConnection() {
    if (!MemberConnectionInstalled())
        return;
    // Blanked before the swap, so no account outlives the member's connection.
    CurrentAccount.blank();
    auto guest = std::make_unique<Gateway>(Settings().connection);
    // The new guest connection keeps the error sink of the connection it replaces.
    guest->setErrorSink(DbConnection().errorSink());
    InstallGateway(std::move(guest));
}

StoreResult<bool> ReadServerOperator(Gateway& member) {
    const auto answer = CallServerFunction(member, QStringLiteral("SELECT rukna.is_operator()"));
    if (!answer)
        return std::nullopt;
    return answer->toBool();
}
