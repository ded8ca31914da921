#pragma once

#include "data/acting_member.h"
#include "fulfilment/order_store.h"

#include <QDialog>

class ClickableLabel;
class FlexGrid;

// The orders addressed to the logged-in warehouse: above, the pharmacies with new
// lines or the batches in preparation with their values; below, the order lines.
// A click on "تحضير" stamps a pharmacy's new lines with one preparation number.
class IncomingOrders : public QDialog {
    Q_OBJECT
public:
    explicit IncomingOrders(QWidget* parent = nullptr);

    // Lists the order lines that the filter selects in the lines grid.
    void ShowData(const OrderLineFilter& filter);

private:
    void buildControls();
    void showPharmacies(PharmacyView view);
    void onPharmacyClick();
    void onLineClick();
    void toggleExecutedMark(int row);
    void showContact(int row);
    void showAllLines();
    void showLastWeek();
    void setLinesEnlarged(bool enlarged);

    ActingMember warehouse_;
    PharmacyView view_ = PharmacyView::NewOrders;
    FlexGrid* pharmaciesGrid_ = nullptr;
    FlexGrid* linesGrid_ = nullptr;
};
