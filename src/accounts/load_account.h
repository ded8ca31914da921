#pragma once

#include <QString>

// Blanks CurrentAccount and fills it from the account row of the key on the program's
// connection, with whether the server counts the member among the operators when the
// server enforces the marketplace. Tells the user when there is no such row; true when
// somebody is logged in afterwards.
bool LoadAccount(const QString& key);
