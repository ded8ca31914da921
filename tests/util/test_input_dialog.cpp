/*
 * Tests the input dialog two ways: through AskInput with ScriptedDialogs choosing how each ask
 * ends, and as a shown InputDialog fed real key events. The scripted test checks that the
 * InputAnswer end and text match how the dialog was left, with no text carried over from an
 * earlier ask; the live tests cover the keyboard, prompt, start value and help.
 */
#include "support/keyboard.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/input_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

class TestInputDialog : public QObject {
    Q_OBJECT
private slots:
    // Every way of leaving the dialog reaches the caller; only OK gives an answer, and
    // nothing of an earlier use comes back.
    void okCancelAndFrame() {
        using End = InputAnswer::End;
        // Each answerInput, cancelInput or closeInput below sets how the next AskInput ends, so
        // each one must come right before its call.
        ScriptedDialogs dialogs;
        dialogs.answerInput(QStringLiteral("  12 "));
        InputAnswer answer = AskInput(QStringLiteral("الكمية"));
        QCOMPARE(answer.end, End::Accepted);
        QCOMPARE(answer.text, QStringLiteral("  12 ")); // not trimmed
        QVERIFY(answer.given());
        // An empty text that is accepted still counts as given.
        dialogs.answerInput(QString());
        answer = AskInput(QStringLiteral("الكمية"));
        QVERIFY(answer.given() && answer.text.isEmpty());
        // CancelledInput typed and accepted keeps End::Accepted but given() is false, so a caller
        // must test given() and not end alone.
        dialogs.answerInput(CancelledInput);
        answer = AskInput(QStringLiteral("الكمية"));
        QVERIFY(answer.end == End::Accepted && !answer.given());
        dialogs.cancelInput();
        answer = AskInput(QStringLiteral("الكمية"));
        QVERIFY(answer.end == End::Cancelled && !answer.given() && answer.text.isEmpty());
        // An answer of 7 just before the close checks that the close returns empty text instead of
        // this 7.
        dialogs.answerInput(QStringLiteral("7"));
        QCOMPARE(AskInput(QStringLiteral("الكمية")).text, QStringLiteral("7"));
        dialogs.closeInput();
        answer = AskInput(QStringLiteral("الكمية"));
        QVERIFY(answer.end == End::Closed && !answer.given() && answer.text.isEmpty());
        // Six AskInput calls were made, so modals holds six entries, each the same string.
        QCOMPARE(dialogs.modals, QStringList(6, QStringLiteral("FFFIB")));
    }

    // Escape, like the window's frame, closes without an answer.
    void escapeIsClosed() {
        InputDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The 7 typed before Escape must not show up in the answer.
        TypeKey(Qt::Key_7);
        TypeKey(Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.answer().end, InputAnswer::End::Closed);
        QVERIFY(dialog.answer().text.isEmpty());
    }

    // IsCancelledInput looks past leading blanks and trailing text to the marker's digits; one
    // digit short is not the marker.
    void typedMarkerReadsAsCancel() {
        QVERIFY(IsCancelledInput(QStringLiteral("16711935")));
        QVERIFY(IsCancelledInput(QStringLiteral(" 16711935abc")));
        QVERIFY(!IsCancelledInput(QStringLiteral("1671193")));
    }

    void startValueAndPrompt() {
        InputDialog dialog;
        dialog.setPrompt(QStringLiteral("الاسم"));
        dialog.setStartValue(QStringLiteral("صيدلية"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Title"))->text(),
                 QStringLiteral("الاسم"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("UserInput"))->text(),
                 QStringLiteral("صيدلية"));
    }

    // Enter pressed and released in the box is OK, taken on the release; an Enter
    // whose press the box never had (the key that opened the dialog), held or not,
    // leaves the dialog open.
    void enterAcceptsOnlyItsOwnPressOnRelease() {
        InputDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("UserInput"));
        QCOMPARE(QApplication::focusWidget(), box);
        // Repeats and a release with no press of their own stand for the Enter that opened the
        // dialog, still held; the dialog must stay open.
        RepeatKey(Qt::Key_Return, 3);
        ReleaseKey(Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        TypeKey(Qt::Key_7);
        // This press belongs to the box, yet its repeats must not accept early; the answer stays
        // Closed until the release.
        PressKey(Qt::Key_Return);
        RepeatKey(Qt::Key_Return, 3);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.answer().end, InputAnswer::End::Closed);
        ReleaseKey(Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.answer().end, InputAnswer::End::Accepted);
        QCOMPARE(dialog.answer().text, QStringLiteral("7"));
    }

    void helpShowsUserHelp() {
        ScriptedDialogs dialogs;
        InputDialog dialog;
        // The first click, made before UserHelp is set, still shows a message with empty text, so
        // messages gets two entries.
        ClickNamed(dialog, QStringLiteral("LLLChoices"));
        dialog.UserHelp = QStringLiteral("مساعدة");
        ClickNamed(dialog, QStringLiteral("LLLChoices"));
        QCOMPARE(dialogs.messages, (QStringList{QString(), QStringLiteral("مساعدة")}));
    }
};

RUKNA_TEST_MAIN(TestInputDialog)
#include "test_input_dialog.moc"
