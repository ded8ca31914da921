#pragma once

#include <QString>
#include <vector>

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
// Each reports its own database failure and returns false on it.
namespace MemberStore {

// Every account, ordered by governorate then district.
std::vector<MemberRow> LoadMembers();

bool Rename(const QString& storeid, const QString& name);
bool ChangeAddress(const QString& storeid, const QString& address);
bool ChangeType(const QString& storeid, int storetype);
bool Delete(const QString& storeid);
// Stores the hash of the password, for a member who forgot theirs.
bool SetPassword(const QString& storeid, const QString& password);

} // namespace MemberStore
