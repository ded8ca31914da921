#pragma once

#include <QDialog>
#include <QString>

class ClickableLabel;
class QLabel;
class QLineEdit;

// The member's own profile: name, governorate and district (chosen in the picker) and
// the rest of the address. Name, governorate and district are written once: a field
// that holds a value is locked on every later opening; the address stays editable.
class ProfileEditor : public QDialog {
    Q_OBJECT
public:
    // Opens the profile of the account storeId (the logged-in account's storeid).
    explicit ProfileEditor(const QString& storeId, QWidget* parent = nullptr);

    // The account whose profile this window edits.
    QString InnerStorId;

    // Fills and locks the fields from the account row.
    void load();
    // Opens the picker and takes its result (the previous pick when this one picked nothing).
    void chooseGovernorate();
    // Stores the profile, closes, and reloads the logged-in account.
    void save();

private:
    QLineEdit* textName_;
    ClickableLabel* lllMohafaza_;
    QLabel* lllMarkaz_;
    QLineEdit* textAdress_;
};
