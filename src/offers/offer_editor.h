#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Sets the terms of the logged-in warehouse's offer for one drug: price, discount
// and quantity. Saving checks them and publishes the offer; input that fails a check
// leaves the dialog open without a message.
class OfferEditor : public QDialog {
    Q_OBJECT
public:
    // A drug name fixes the name (unless it is too long to publish) and fills the price.
    explicit OfferEditor(QWidget* parent = nullptr, const QString& drugName = {}, float price = 0);

    QString MyDrugName;
    float MyPrice = 0;

    // Checks the boxes in order and publishes; closes when the offer was written.
    void save();

private:
    void load();

    QLineEdit* textDrugName_;
    QLineEdit* textPrice_;
    QLineEdit* textDisk_;
    QLineEdit* textMin_;
    QPushButton* cccOk_;
};
