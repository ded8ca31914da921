#pragma once

#include "util/shell.h"

#include <QDialog>

class FlexGrid;
class QFrame;
class QPushButton;

// The warehouse's own offers: list them, delete or edit the offer of a clicked row,
// add a drug from the catalogue, or upload a price list from a folder (the desktop
// unless a caller names another).
class MyOffers : public QDialog {
    Q_OBJECT
public:
    explicit MyOffers(QWidget* parent = nullptr, const QString& priceListFolder = DesktopFolder());

    // Lists the offers again from the server, padded to 20 rows.
    void ShowMyOffers();

private:
    void rowClicked();
    void deleteOffer();
    void editOffer();
    void addDrug();
    void uploadPriceList();

    QString priceListFolder_;
    QString panelDrug_; // the offer the panel acts on
    float panelPrice_ = 0;
    FlexGrid* offersGrid_;
    QFrame* rowPanel_;
    QPushButton* panelDrugButton_;
};
