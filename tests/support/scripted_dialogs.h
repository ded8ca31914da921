#pragma once

#include "util/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <map>

class QWidget;

// Answers the program's dialogs from a script and records what they showed.
// Installed for its lifetime.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    QStringList messages;  // every message box text, in order
    QStringList questions; // every Yes/No question, in order
    QStringList modals;    // the objectName of every modal window shown, in order

    // The next Yes/No question gets this answer (unscripted questions get Yes).
    void answerYesNo(bool yes);
    // The next input dialog gets the text typed and OK clicked.
    void answerInput(const QString& text);
    // The next input dialog gets Cancel clicked.
    void cancelInput();
    // The next input dialog is closed from its frame.
    void closeInput();
    // The next input dialog is shown and answered from the keyboard alone, as a person
    // would: it first gets the rest of the Enter that opened it (that many repeats of
    // the held key, then its release), which must leave it open and unanswered, then
    // the text typed and Enter pressed and released.
    void typeInput(const QString& text, int repeats = 0);
    // The next modal window of that name is handed to the handler instead of a person.
    void onModal(const QString& objectName, std::function<void(QDialog&)> handler);

    void message(const QString& text, MessageIcon icon) override;
    bool askYesNo(const QString& text, MessageIcon icon) override;
    void showModal(QDialog& window) override;

private:
    std::deque<bool> yesNo_;
    std::map<QString, std::deque<std::function<void(QDialog&)>>> handlers_;
};

// Clicks a clickable label (or any widget with a clicked() signal) by name.
void ClickNamed(QWidget& window, const QString& objectName);
