#pragma once

#include "data/store_result.h"
#include "session/current_account.h"

#include <QString>
#include <optional>

class Gateway;

// The width of storeid: the longest account key the server holds.
inline constexpr int kAccountKeyWidth = 11;

// The account key of a typed user number: its numeric value written back as digits,
// so blanks and leading zeros do not count ("010 1234 5678" and "1012345678" are one
// account). Empty when the text does not start with a number other than 0.
QString AccountKey(const QString& typed);

// What the server holds for the password of an account key.
enum class PasswordState { NoAccount, NoPassword, HasPassword };
StoreResult<PasswordState> ReadPasswordState(Gateway& gateway, const QString& key);

enum class LoginCheck { Admitted, WrongPassword, Failed };
// Checks a password against the account's stored hash.
LoginCheck CheckPassword(Gateway& gateway, const QString& key, const QString& password);
// Gives an account its first password: creates the row when it is missing and stores
// the hash. When another login gave the account a password meanwhile, the password is
// checked against that one instead. One transaction, so that two first logins of one
// number cannot both register.
LoginCheck SetFirstPassword(Gateway& gateway, const QString& key, const QString& password,
                            const QString& hash);

// The account row of a key; an empty optional when there is no such row.
StoreResult<std::optional<AccountRecord>> ReadAccount(Gateway& gateway, const QString& key);
