#pragma once

#include "data/acting_member.h"
#include "fulfilment/order_store.h"

#include <QDialog>

class QTimer;

class ClickableLabel;
class FlexGrid;
class OrderWatch;

// The orders addressed to the logged-in warehouse: above, the pharmacies with new
// lines or the batches in preparation with their values; below, the order lines.
// A click on "تحضير" stamps a pharmacy's new lines with one preparation number.
// New orders appear by themselves while the window is open, the clerk's place kept.
class IncomingOrders : public QDialog {
    Q_OBJECT
public:
    explicit IncomingOrders(QWidget* parent = nullptr);

    // Lists the order lines that the filter selects in the lines grid.
    void ShowData(const OrderLineFilter& filter);

    OrderWatch& orderWatch() const { return *watch_; }

private:
    void buildControls();
    void showPharmacies(PharmacyView view);
    void fillPharmacies();
    // Lists again what the grids show, keeping the clerk's selection and scroll.
    void refresh();
    void onPharmacyClick();
    void onLineClick();
    void toggleExecutedMark(int row);
    void showContact(int row);
    void showAllLines();
    void showLastWeek();
    void setLinesEnlarged(bool enlarged);

    ActingMember warehouse_;
    PharmacyView view_ = PharmacyView::NewOrders;
    bool pharmaciesShown_ = false;
    OrderLineFilter shownLines_;
    int loading_ = 0; // a grid is being filled: a refresh waits
    OrderWatch* watch_ = nullptr;
    QTimer* refreshSoon_ = nullptr;
    FlexGrid* pharmaciesGrid_ = nullptr;
    FlexGrid* linesGrid_ = nullptr;
};
