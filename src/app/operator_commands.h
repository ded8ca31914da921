#pragma once

#include "util/shell.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// The operator's commands of the main window. The three maintenance commands ask for
// their code from the settings; a wrong code, an empty answer or Cancel ends them
// silently. A command whose code is not set says so and asks nothing. On a
// server-enforced marketplace the server's operator role takes the place of the codes.

// Drops and re-creates the four tables, stopping at the first that fails. On a
// server-enforced marketplace it says that this is the database owner's work and touches
// nothing.
void ResetDatabase();
// Empties the order and offer tables after a confirmation; accounts and surplus stay.
void ClearTrade();
// The confirmation that ClearTrade asks at that moment.
QString ClearTradeQuestion(const QDateTime& now);
// Opens the list of every order line.
void AllOrdersCommand(QWidget* parent);

// True when the logged-in account is the operator's (never when none is set): on a
// server-enforced marketplace, a member of the server's operator role.
bool IsOperatorAccount();
// Opens the member administration for the operator only.
void OpenMemberAdministration(QWidget* parent);

void ShowVersion();
// Opens the page of the latest version and ends the program at once.
void DownloadLatest(const std::function<void()>& quit,
                    const std::function<void(const QString&)>& open = OpenDocument);
// Tells how to make the system show Arabic and opens its regional settings.
void CorrectUnreadableLetters(
    const std::function<bool()>& openRegionalSettings = OpenRegionalSettings);
