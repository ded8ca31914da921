#pragma once

#include <QDialog>

class FlexGrid;
class QLabel;

// The member's own order lines by warehouse, with its arrival marks and the
// warehouses' executed marks.
class MyPurchases : public QDialog {
    Q_OBJECT
public:
    explicit MyPurchases(QWidget* parent = nullptr);

    // Fills the grid with at most coutDrugs lines (never fewer than 5).
    void ShowLastData(int coutDrugs);

private:
    void toggleArrivalMark();
    void showSavings();

    FlexGrid* linesGrid_;
    QLabel* monthSaving_;
    QLabel* yearSaving_;
};
