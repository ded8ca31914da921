#pragma once

#include "accounts/form_login.h"
#include "support/scripted_dialogs.h"

#include <QLineEdit>

// One of the login window's boxes ("TextID", "TextPassword").
inline QLineEdit* Box(QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(QLatin1String(name));
}

// Types a number and a password into a fresh login window and clicks OK; true when the
// window closed logged in.
inline bool LogIn(const QString& number, const QString& password) {
    LoginDialog window;
    Box(window, "TextID")->setText(number);
    Box(window, "TextPassword")->setText(password);
    ClickNamed(window, QStringLiteral("Command2"));
    return window.result() == QDialog::Accepted;
}
