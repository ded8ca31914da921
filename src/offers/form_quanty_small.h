#pragma once

#include <QDialog>

class FlexGrid;

// The warehouse's offers against the quantities ordered of them, the drugs nearest
// to running out first; a click on a row sets a new quantity for that offer.
class StockStatusView : public QDialog {
    Q_OBJECT
public:
    explicit StockStatusView(QWidget* parent = nullptr);

    // Lists the offers with their reserved totals and ratios, highest ratio first.
    void load();

private:
    void rowClicked();

    FlexGrid* stockGrid_;
};
