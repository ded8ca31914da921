#pragma once

#include "data/gateway.h"
#include "data/store_result.h"

#include <QString>
#include <memory>

// Logging in on a server-enforced marketplace. The desk's settings hold only the guest
// login: through it the desk asks the server about a number and registers a new one.
// A member then connects as its own role with its own password, which only the server
// checks; the desk keeps neither the password nor anything made from it.

// What the server knows of an account number.
enum class MemberStatus {
    Unknown, // no such account: the number may register
    NoLogin, // an account without a password yet: the operator gives it one
    Active,  // an account that logs in with its password
};
StoreResult<MemberStatus> ReadMemberStatus(Gateway& guest, const QString& key);

enum class Registration { Registered, Taken };
// Registers a new number with its password, sent as a SCRAM verifier computed here.
// Taken when another desk registered the number meanwhile.
StoreResult<Registration> RegisterMember(Gateway& guest, const QString& key,
                                         const QString& password);

// A connection as the member's own role, on the server of the guest's settings.
struct MemberConnection {
    std::unique_ptr<Gateway> gateway; // open; empty when the server did not admit the member
    bool wrongPassword = false;       // the server refused the password
    QString failure;                  // the driver's description when it is not admitted
};
// Failures after the connection opened reach the sink given.
MemberConnection ConnectAsMember(const ConnectionSettings& guest, const QString& key,
                                 const QString& password, Gateway::ErrorSink sink);

// Whether the program-wide connection is a member's own login.
bool MemberConnectionInstalled();
// Logs the member out: the program-wide connection goes back to the guest login of the
// settings. Nothing happens when no member's connection is installed.
void ReturnToGuestConnection();

// Whether the server counts the logged-in member among the operators.
StoreResult<bool> ReadServerOperator(Gateway& member);
