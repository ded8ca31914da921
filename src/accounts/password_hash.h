#pragma once

#include <QString>

// Argon2id hash of a password (libsodium, interactive limits), as stored in passhash.
// Empty when the hash could not be made (out of memory).
QString HashPassword(const QString& password);
// True when the password matches a hash made by HashPassword.
bool VerifyPassword(const QString& hash, const QString& password);
