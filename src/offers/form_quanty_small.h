#pragma once

#include <QDialog>

class FlexGrid;
class WarehouseWeekCharts;

// The warehouse's offers against the quantities ordered of them, the drugs nearest
// to running out first; a click on a row sets a new quantity for that offer. Beside
// them, the warehouse's recent orders in charts.
class StockStatusView : public QDialog {
    Q_OBJECT
public:
    explicit StockStatusView(QWidget* parent = nullptr);

    // Lists the offers with their reserved totals and ratios, highest ratio first.
    void load();

private:
    void loadCharts();
    void rowClicked();

    FlexGrid* stockGrid_;
    WarehouseWeekCharts* charts_;
};
