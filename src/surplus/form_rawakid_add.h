#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// The small window in which a member posts one surplus item to the board.
class FormRawakidAdd : public QDialog {
    Q_OBJECT
public:
    explicit FormRawakidAdd(QWidget* parent = nullptr);

private:
    void store();

    QLineEdit* textDrugName_;
    QComboBox* cccExpire_;
    QLineEdit* textQuant_;
    QLineEdit* textPrice_;
};
