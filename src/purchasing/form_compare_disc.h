#pragma once

#include <QDialog>
#include <optional>

class ClickableLabel;
class FlexGrid;
class QLabel;
class QLineEdit;
class QPushButton;
struct BasketLine;

// The pharmacy's trading screen: search the offers of its governorate, order from
// one with a click, and follow the basket and the lines in delivery below.
class DiscountSearch : public QDialog {
    Q_OBJECT
public:
    explicit DiscountSearch(QWidget* parent = nullptr);

    // Lists the offers matching the search box, best discount first.
    void showMatchingOffers();
    // Shows the basket in the lower grid.
    void ShowLastData();
    // Shows the lines that warehouses have prepared and are delivering.
    void ShowLinesInDelivery();

private:
    void buildControls();
    void layOutGrids();
    void orderFromOffer();
    void onLowerGridClick();
    void deleteWholeOrder();
    void openShortageList();
    // Empties the lower grid and its total; false when there is no connection.
    bool startLowerGrid();
    void fillLowerGrid(const std::vector<BasketLine>& lines, const QString& status);
    void showSavings(const std::optional<double>& savings);

    QLabel* searchCaption_;
    QLineEdit* textSearchDrugs_;
    QPushButton* searchButton_;
    QPushButton* shortageButton_;
    FlexGrid* offersGrid_;
    FlexGrid* linesGrid_;
    QLabel* linesStatus_;
    ClickableLabel* showBasket_;
    ClickableLabel* showInDelivery_;
    QLabel* totalCaption_;
    QLabel* total_;
    QLabel* savingCaption_;
    QLabel* saving_;
};
