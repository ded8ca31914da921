#pragma once

#include <QMainWindow>

class OrderWatch;
class QLabel;

// The program's main window: the background picture and the menu of every screen.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Follows the logged-in account: a warehouse sees in the status bar how many pharmacies
    // wait for their new orders to be prepared, kept up to date as orders come in.
    void followAccount();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption,
                        void (MainWindow::*slot)());
    void buildMenus();
    // Where the server decides the rights, the operator's menu shows to its operators
    // only; elsewhere to everyone, the commands asking for their codes.
    void showOperatorCommands();

    void openLogin();
    void openMyAccount();
    void openDiscountSearch();
    void openMyPurchases();
    void openSurplusBoard();
    void openMyOffers();
    void openIncomingOrders();
    void openStockStatus();
    void resetDatabase();
    void clearTrade();
    void openAllOrders();
    void openMemberAdministration();
    void showVersion();
    void downloadLatest();
    void correctUnreadableLetters();
    void showWaitingPharmacies();

    QLabel* background_;
    QLabel* waitingPharmacies_;
    OrderWatch* orderWatch_ = nullptr;
    QMenu* operatorMenu_ = nullptr;
};
