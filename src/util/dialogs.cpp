/*
 * Routes message boxes, yes/no questions and modal windows through one Dialogs interface. The free
 * functions ask CurrentDialogs, which returns the installed replacement when there is one and
 * otherwise a single static QtDialogs. QtDialogs builds each box with QMessageBox, the application
 * name as its title, and the active window as its parent.
 */
#include "util/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        // Exclamation has no Qt icon of its own and is shown as Warning.
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    // None, and any value outside the enum, falls through to NoIcon.
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class QtDialogs final : public Dialogs {
public:
    void message(const QString& text, MessageIcon icon) override {
        QMessageBox box(ToQtIcon(icon), QApplication::applicationName(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText); // the text may be a member's
        box.exec();
    }
    bool askYesNo(const QString& text, MessageIcon icon) override {
        QMessageBox box(ToQtIcon(icon), QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        // The result is compared with No rather than Yes, so any result other than No counts as
        // yes, as the interface promises.
        return box.exec() != QMessageBox::No;
    }
    void showModal(QDialog& window) override { window.exec(); }
};

QtDialogs& RealDialogs() {
    // The real dialogs are built on first use and live until the program ends.
    static QtDialogs dialogs;
    return dialogs;
}

// Not owned. The installer must keep it alive until it calls SetDialogs(nullptr).
Dialogs* installed = nullptr;

} // namespace

Dialogs& CurrentDialogs() {
    return installed ? *installed : RealDialogs();
}

void SetDialogs(Dialogs* dialogs) {
    installed = dialogs;
}

void ShowMessage(const QString& text, MessageIcon icon) {
    CurrentDialogs().message(text, icon);
}

bool AskYesNo(const QString& text, MessageIcon icon) {
    return CurrentDialogs().askYesNo(text, icon);
}

void ShowModal(QDialog& window) {
    CurrentDialogs().showModal(window);
}
