#pragma once

#include <QDialog>

class FlexGrid;

// The operator's read-only list of every order line of the marketplace, with a
// command that saves it as a spreadsheet on the desktop.
class FormAllOrders : public QDialog {
    Q_OBJECT
public:
    explicit FormAllOrders(QWidget* parent = nullptr);

private:
    FlexGrid* xxx_ = nullptr;
};
