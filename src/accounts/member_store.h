#pragma once

#include "data/store_result.h"

#include <QString>
#include <vector>

class Gateway;

// One member account as the administration lists it; every value as text.
struct MemberRow {
    QString storename;
    QString storeid;
    QString mohafaza;
    QString markaz;
    QString storetype;
    QString storeadress;
};

// The administration's operations on the account table, keyed by the account number.

// Every account, ordered by governorate then district.
StoreResult<std::vector<MemberRow>> ListMembers(Gateway& gateway);

StoreResult<> RenameMember(Gateway& gateway, const QString& storeid, const QString& name);
StoreResult<> ChangeMemberAddress(Gateway& gateway, const QString& storeid, const QString& address);
StoreResult<> ChangeMemberType(Gateway& gateway, const QString& storeid, int storetype);
StoreResult<> DeleteMember(Gateway& gateway, const QString& storeid);
// Stores the hash of the password, for a member who forgot theirs.
StoreResult<> SetMemberPassword(Gateway& gateway, const QString& storeid, const QString& password);
