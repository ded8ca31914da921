/*
 * Stands in for the program's dialogs while it lives, installed through SetDialogs. Message and
 * question texts are recorded, Yes/No answers come from a queue, and each modal window is handed
 * to the next handler queued under its objectName. The input-dialog scripts are handlers queued
 * through onModal, and they run in queue order for each name.
 */
#include "support/scripted_dialogs.h"

#include "support/keyboard.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QtTest>

ScriptedDialogs::ScriptedDialogs() {
    SetDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    // Uninstalling on destruction keeps later dialogs from reaching a destroyed object.
    SetDialogs(nullptr);
}

void ScriptedDialogs::answerYesNo(bool yes) {
    yesNo_.push_back(yes);
}

void ScriptedDialogs::answerInput(const QString& text) {
    onModal(QStringLiteral("FFFIB"), [text](QDialog& dialog) {
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("UserInput"));
        QVERIFY(box);
        box->setText(text);
        ClickNamed(dialog, QStringLiteral("LLLOK"));
    });
}

void ScriptedDialogs::cancelInput() {
    onModal(QStringLiteral("FFFIB"),
            [](QDialog& dialog) { ClickNamed(dialog, QStringLiteral("LLLCancel")); });
}

void ScriptedDialogs::closeInput() {
    onModal(QStringLiteral("FFFIB"), [](QDialog& dialog) { dialog.reject(); });
}

void ScriptedDialogs::typeInput(const QString& text, int repeats) {
    onModal(QStringLiteral("FFFIB"), [text, repeats](QDialog& dialog) {
        // showModal never shows the window itself, and keys reach only a focused window, hence the
        // show, the activation and the wait for focus.
        dialog.show();
        dialog.activateWindow(); // a window manager activates a dialog shown over its window
        QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
        RepeatKey(Qt::Key_Return, repeats);
        ReleaseKey(Qt::Key_Return);
        // The leftover repeats and release must neither close nor answer the dialog, and Rejected
        // is the result a dialog has before it is answered.
        QVERIFY2(dialog.isVisible(), "the key that opened the input dialog closed it");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Text goes to whichever widget has focus rather than to a named box, so the script also
        // checks where focus lands.
        QTest::keyClicks(QApplication::focusWidget(), text);
        TypeKey(Qt::Key_Return);
        QVERIFY2(!dialog.isVisible(), "Enter did not answer the input dialog");
    });
}

void ScriptedDialogs::onModal(const QString& objectName, std::function<void(QDialog&)> handler) {
    handlers_[objectName].push_back(std::move(handler));
}

void ScriptedDialogs::message(const QString& text, MessageIcon) {
    messages.append(text);
}

bool ScriptedDialogs::askYesNo(const QString& text, MessageIcon) {
    questions.append(text);
    // With an empty queue the answer is Yes, so unscripted questions still get a reply.
    if (yesNo_.empty())
        return true;
    const bool answer = yesNo_.front();
    yesNo_.pop_front();
    return answer;
}

void ScriptedDialogs::showModal(QDialog& window) {
    modals.append(window.objectName());
    auto found = handlers_.find(window.objectName());
    // A window with no handler queued is only recorded, and the call returns without showing it.
    if (found == handlers_.end() || found->second.empty())
        return;
    // The handler is removed before it runs, so a handler that opens another modal of the same
    // name leaves that modal to the next handler in line.
    auto handler = std::move(found->second.front());
    found->second.pop_front();
    handler(window);
}

void ClickNamed(QWidget& window, const QString& objectName) {
    QWidget* widget = window.findChild<QWidget*>(objectName);
    QVERIFY2(widget, qPrintable(QStringLiteral("no control named ") + objectName));
    // Emits clicked through the meta-object system rather than sending a mouse event, and fails
    // the test when the widget has no clicked member to invoke.
    QVERIFY2(QMetaObject::invokeMethod(widget, "clicked"), qPrintable(objectName));
}
