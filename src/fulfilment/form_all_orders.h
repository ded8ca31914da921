#pragma once

#include <QDialog>

class FlexGrid;

// The operator's read-only list of every order line of the marketplace, with a
// command that saves it as a spreadsheet on the desktop.
class AllOrdersList : public QDialog {
    Q_OBJECT
public:
    explicit AllOrdersList(QWidget* parent = nullptr);

private:
    FlexGrid* linesGrid_ = nullptr;
};
