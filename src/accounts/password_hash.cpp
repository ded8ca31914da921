/*
 * Hashes and checks member passwords in libsodium's Argon2id string format, initialising the
 * library on first use.
 */
#include "accounts/password_hash.h"

#include <sodium.h>

namespace {
bool SodiumReady() {
    // sodium_init runs once per run and its outcome is remembered, so after a failed start every
    // later hash and check fails too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString PasswordTooShortMessage() {
    return QStringLiteral("كلمة المرور %1 حروف على الاقل").arg(kMinimumPasswordLength);
}

QString HashPassword(const QString& password) {
    if (!SodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The string crypto_pwhash_str writes is ASCII, so Latin-1 keeps it unchanged; VerifyPassword
    // converts it back the same way.
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& hash, const QString& password) {
    if (!SodiumReady() || hash.isEmpty())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}
