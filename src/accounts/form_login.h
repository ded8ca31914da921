#pragma once

#include <QDialog>

class ClickableLabel;
class QLineEdit;

// The login window: the user number and its password. A number without a password
// yet (a new number, or an account made by an older client) gets the typed password,
// confirmed once more; an account with a password admits only that password.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);

    // Fills the user number from the saved login.
    void OPenLogin();
    // The login steps (the OK label, or Enter in either box).
    void logIn();

private:
    // Checks or sets the password and loads the account; true when logged in.
    bool admit(const QString& key, const QString& password);
    // Asks for the new password a second time; true when it is long enough and matches.
    bool confirmNewPassword(const QString& password);
    void setWorking(bool working);

    QLineEdit* textID_;
    QLineEdit* textPassword_;
    ClickableLabel* okButton_;
};
