#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/input_dialog.h"

#include <QLabel>
#include <QLineEdit>

class TestInputDialog : public QObject {
    Q_OBJECT
private slots:
    void okCancelAndFrame() {
        ScriptedDialogs dialogs;
        dialogs.answerInput(QStringLiteral("  12 "));
        QCOMPARE(AskInput(QStringLiteral("الكمية")), QStringLiteral("  12 ")); // not trimmed
        dialogs.answerInput(QString());
        QCOMPARE(AskInput(QStringLiteral("الكمية")), QString());
        dialogs.cancelInput();
        QVERIFY(IsCancelledInput(AskInput(QStringLiteral("الكمية"))));
        QCOMPARE(InputBoxResult, CancelledInput);
        InputBoxResult = QStringLiteral("previous");
        dialogs.closeInput();
        QCOMPARE(AskInput(QStringLiteral("الكمية")), QStringLiteral("previous"));
        QCOMPARE(dialogs.modals, QStringList(4, QStringLiteral("FFFIB")));
    }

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

    void enterAcceptsOnRelease() {
        InputDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("UserInput"));
        box->setText(QStringLiteral("7"));
        InputBoxResult.clear();
        QTest::keyPress(box, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(InputBoxResult, QString());
        QTest::keyRelease(box, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(InputBoxResult, QStringLiteral("7"));
    }

    void helpShowsUserHelp() {
        ScriptedDialogs dialogs;
        InputDialog dialog;
        ClickNamed(dialog, QStringLiteral("LLLChoices"));
        dialog.UserHelp = QStringLiteral("مساعدة");
        ClickNamed(dialog, QStringLiteral("LLLChoices"));
        QCOMPARE(dialogs.messages, (QStringList{QString(), QStringLiteral("مساعدة")}));
    }
};

RUKNA_TEST_MAIN(TestInputDialog)
#include "test_input_dialog.moc"
