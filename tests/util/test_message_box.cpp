#include "support/plain_text.h"
#include "support/test_main.h"
#include "util/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// Checks the message box on the screen, then answers it.
void CheckShownBoxLater(const QString& text, bool* checked) {
    QTimer::singleShot(0, [text, checked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        box->close();
        QCOMPARE(box->textFormat(), Qt::PlainText);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        VerifyPlainLabel(*label);
        *checked = true;
    });
}

} // namespace

// Message boxes show what they are given (a reservation text, a name) as plain text.
class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void memberTextIsPlain() {
        for (const QString& text : MarkupTexts()) {
            bool checked = false;
            CheckShownBoxLater(text, &checked);
            ShowMessage(text);
            QVERIFY(checked);
            checked = false;
            CheckShownBoxLater(text, &checked);
            AskYesNo(text);
            QVERIFY(checked);
        }
    }
};

RUKNA_TEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
