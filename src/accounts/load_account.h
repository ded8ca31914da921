#pragma once

#include <QString>

// Blanks CurrentAccount and fills it from the account row of the key on the program's
// connection. Tells the user when there is no such row; true when somebody is logged in
// afterwards.
bool LoadAccount(const QString& key);
