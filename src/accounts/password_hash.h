#pragma once

#include <QString>

// The shortest password a member may choose, and what is said to a shorter one.
inline constexpr int kMinimumPasswordLength = 6;
QString PasswordTooShortMessage();

// Argon2id hash of a password (libsodium, interactive limits), as stored in passhash.
// Empty when the hash could not be made (out of memory).
QString HashPassword(const QString& password);
// True when the password matches a hash made by HashPassword.
bool VerifyPassword(const QString& hash, const QString& password);
