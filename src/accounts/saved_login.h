#pragma once

#include <QString>
#include <QStringView>

// The saved login: the user number typed at the last successful login, kept in
// mydata.txt in the program's config folder as the number, "-" and a line end.
QString SavedLoginPath();

// The number a saved-login file holds: the text before its first "-" (and before any
// line break, which a user number cannot contain). Empty for an empty or odd file.
QString SavedLoginNumber(QStringView content);

// Reads the number of the saved login; empty when there is none.
QString ReadSavedLogin();
// Saves the number as typed (blanks at the ends dropped); a failure is ignored, as the
// login does not depend on it.
void SaveLogin(const QString& typed);
