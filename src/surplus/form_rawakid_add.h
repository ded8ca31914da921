#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// The small window in which a member posts one surplus item to the board.
class SurplusPostingDialog : public QDialog {
    Q_OBJECT
public:
    explicit SurplusPostingDialog(QWidget* parent = nullptr);

private:
    void store();

    QLineEdit* textDrugName_;
    QComboBox* expiry_;
    QLineEdit* textQuant_;
    QLineEdit* textPrice_;
};
