#pragma once

#include <QDialog>

class FlexGrid;
class QPushButton;

// The operator's list of every member account, where a member's name, address, type
// or password is changed, or the account deleted. The list is read once when the
// window opens; changes are written at once but show only when it is reopened.
class MemberAdministration : public QDialog {
    Q_OBJECT
public:
    explicit MemberAdministration(QWidget* parent = nullptr);

    void load();

private:
    QString selectedNumber() const;
    QString currentCell(int col) const;
    void changeName();
    void changeAddress();
    void changeType();
    void deleteMember();
    void setPassword();

    FlexGrid* grid_;
    QPushButton* numberButton_;
};
