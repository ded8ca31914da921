#pragma once

#include <QString>

class QDialog;

enum class MessageIcon { None, Information, Question, Exclamation, Critical };

// Every message box, question and modal window of the program goes through this
// interface, so that tests can answer them without a person at the screen.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an OK button.
    virtual void message(const QString& text, MessageIcon icon) = 0;
    // A message box with Yes and No; true unless the answer is No.
    virtual bool askYesNo(const QString& text, MessageIcon icon) = 0;
    // Shows a window modal and returns when it has closed.
    virtual void showModal(QDialog& window) = 0;
};

// The dialogs in use: the real ones unless a test installed its own.
Dialogs& CurrentDialogs();
// Installs a replacement (not owned); nullptr restores the real dialogs.
void SetDialogs(Dialogs* dialogs);

void ShowMessage(const QString& text, MessageIcon icon = MessageIcon::None);
bool AskYesNo(const QString& text, MessageIcon icon = MessageIcon::Question);
void ShowModal(QDialog& window);
