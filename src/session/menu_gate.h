#pragma once

// Which account types a menu command admits.
enum class AccountTypeRule {
    Any,
    PharmacyOnly,     // storetype at most 1
    WarehouseOnly,    // storetype exactly 2
    WarehouseOrAbove, // storetype at least 2
};

// The checks a menu command makes before it opens its screen, in order: logged in,
// profile complete (when asked), account type. The first that fails shows its
// message; true when all pass.
bool MenuGate(bool needsProfile, AccountTypeRule rule);
