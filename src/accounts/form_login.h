#pragma once

#include <QDialog>
#include <memory>

class ClickableLabel;
class Gateway;
class QLineEdit;

// The login window: the user number and its password. A number without a password
// yet (a new number, or an account made by an older client) gets the typed password,
// confirmed once more; an account with a password admits only that password. On a
// server-enforced marketplace the server checks the password of the member's own login.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);

    // Fills the user number from the saved login.
    void OPenLogin();
    // The login steps (the OK label, or Enter in either box).
    void logIn();

private:
    // Checks or sets the password; true when admitted.
    bool admit(const QString& key, const QString& password);
    // The same on a server-enforced marketplace: registers a new number through the guest
    // login, then installs the member's own connection; true when the server admitted it.
    bool admitByServer(const QString& key, const QString& password);
    // The guest's steps: the number's status, a new number's registration, then the
    // member's own connection, open; empty when the member is not admitted.
    std::unique_ptr<Gateway> connectMember(const QString& key, const QString& password);
    void refuseWrongPassword();
    // Asks for the new password a second time; true when it is long enough and matches.
    bool confirmNewPassword(const QString& password);
    void setWorking(bool working);

    QLineEdit* textID_;
    QLineEdit* textPassword_;
    ClickableLabel* okButton_;
};
