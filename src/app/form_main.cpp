/*
 * Builds the main window and sends each menu command to a private slot through addCommand. The
 * window has a background picture stretched under everything, a menu bar, and a status-bar label
 * that only warehouse accounts see. Most slots pass a MenuGate check, show one modal screen and
 * return. After a login or an account edit, followAccount creates or drops an OrderWatch, and that
 * watch's changed signal refreshes the waiting-pharmacies count. The operator menu is kept in
 * operatorMenu_, and its visibility is worked out again after every login.
 */
#include "app/form_main.h"

#include "accounts/form_login.h"
#include "accounts/form_store_edit.h"
#include "app/operator_commands.h"
#include "data/gateway.h"
#include "fulfilment/form_my_order_in.h"
#include "fulfilment/order_store.h"
#include "fulfilment/order_watch.h"
#include "offers/form_my_order.h"
#include "offers/form_quanty_small.h"
#include "purchasing/form_compare_disc.h"
#include "purchasing/form_my_buy.h"
#include "session/current_account.h"
#include "session/menu_gate.h"
#include "surplus/form_rwakid_me.h"
#include "util/dialogs.h"
#include "util/named_control.h"
#include "util/named_menus.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QResizeEvent>
#include <QStatusBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Rukna  15"));
    setWindowIcon(QIcon(QStringLiteral(":/rukna.png")));
    resize(1000, 680);
    setMinimumSize(640, 420);

    // The picture is created before the menus and lowered so that it stays behind every other
    // child; resizeEvent keeps it the window's size.
    background_ = NamedControl<QLabel>(QStringLiteral("Image1"), this);
    background_->setPixmap(QPixmap(QStringLiteral(":/background.jpg")));
    background_->setScaledContents(true);
    background_->lower();
    buildMenus();
    // The label sits in the status bar as a permanent widget. The bar stays hidden until
    // followAccount finds a logged-in warehouse account.
    waitingPharmacies_ = NamedControl<QLabel>(QStringLiteral("LLLWaitingPharmacies"), this);
    statusBar()->addPermanentWidget(waitingPharmacies_);
    statusBar()->hide();
}

// At most one watch exists, and it always watches ActingAccount's number. Example: log in as
// warehouse 7, then as warehouse 9: the watch for 7 is deleted because its number differs, and a
// new one for 9 is made.
void MainWindow::followAccount() {
    const ActingMember member = ActingAccount();
    const bool warehouse = CurrentAccount.loggedIn() && CurrentAccount.storetype >= 2;
    if (orderWatch_ && (!warehouse || orderWatch_->warehouse().number != member.number)) {
        // Deleting the watch also drops its connection to showWaitingPharmacies, so a stale watch
        // can no longer update the label.
        delete orderWatch_;
        orderWatch_ = nullptr;
    }
    if (warehouse && !orderWatch_) {
        orderWatch_ = new OrderWatch(member, this);
        connect(orderWatch_, &OrderWatch::changed, this, &MainWindow::showWaitingPharmacies);
    }
    // Without a warehouse the bar is hidden, and the call below clears the label because no watch
    // is left.
    statusBar()->setVisible(warehouse);
    showWaitingPharmacies();
}

void MainWindow::showWaitingPharmacies() {
    if (!orderWatch_) {
        waitingPharmacies_->clear();
        return;
    }
    // Only once the connection is open: the status bar never opens it by itself.
    if (!DbConnection().isOpen())
        return;
    // Counts the new-orders view of the watched warehouse. When the read gives no result, the
    // label keeps whatever text it had.
    const auto waiting =
        ReadPharmacyOrders(DbConnection(), orderWatch_->warehouse(), PharmacyView::NewOrders);
    if (waiting)
        waitingPharmacies_->setText(
            QStringLiteral("صيدليات تنتظر التحضير: %1").arg(waiting->size()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The picture covers the whole window, from its top-left corner, at any size.
    background_->setGeometry(0, 0, width(), height());
    // Lowered again so that any child raised since then stays in front of the picture.
    background_->lower();
}

// Creates the named action in the menu and ties its triggered signal to the given member slot, so
// each menu entry needs one call.
QAction* MainWindow::addCommand(QMenu* menu, const char* name, const QString& caption,
                                void (MainWindow::*slot)()) {
    QAction* action = AddNamedCommand(*menu, name, caption);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Menus appear in the menu bar in the order they are added here. The function ends by setting the
// operator menu's visibility, so it is right even before anyone logs in.
void MainWindow::buildMenus() {
    QMenu* login = AddNamedMenu(*menuBar(), "MnuLoginMneu", QStringLiteral("التسجيل"));
    addCommand(login, "MnuLogintoapp", QStringLiteral("تسجيل الدخول"), &MainWindow::openLogin);
    addCommand(login, "MNUMyAccount", QStringLiteral("حسابي"), &MainWindow::openMyAccount);

    QMenu* pharmacies = AddNamedMenu(*menuBar(), "MnuPharmacies", QStringLiteral("صيدليات"));
    addCommand(pharmacies, "mnuBestDisk", QStringLiteral("اوردر شراء"),
               &MainWindow::openDiscountSearch);
    addCommand(pharmacies, "MNUORDERSSHOW", QStringLiteral("نحن طلبنا"),
               &MainWindow::openMyPurchases);

    QMenu* surplus = AddNamedMenu(*menuBar(), "MnuSep3262", QStringLiteral("الرواكد"));
    addCommand(surplus, "MnuRawakid", QStringLiteral("تبليغ الرواكد"),
               &MainWindow::openSurplusBoard);

    QMenu* stores = AddNamedMenu(*menuBar(), "mnuSotres", QStringLiteral("المخازن"));
    addCommand(stores, "mnuStoresEditMyDrugs", QStringLiteral("ادوية مخزني"),
               &MainWindow::openMyOffers);
    addCommand(stores, "MNUORDERRequstedFromUs", QStringLiteral("مطلوب من مخزننا"),
               &MainWindow::openIncomingOrders);
    addCommand(stores, "MnuStockMayEnd", QStringLiteral("اوشك علي النفاذ"),
               &MainWindow::openStockStatus);

    QMenu* idara = AddNamedMenu(*menuBar(), "MnuIdara", QStringLiteral("الادارة"));
    // Must be set before showOperatorCommands runs at the end of this function, because that call
    // dereferences it.
    operatorMenu_ = idara;
    QMenu* functions = AddNamedMenu(*idara, "MnuFunctions", QStringLiteral("GXFunctions"));
    addCommand(functions, "MnuFunctionRST50", QStringLiteral("Function RST 50"),
               &MainWindow::resetDatabase);
    addCommand(functions, "MNuFunctionDEl7", QStringLiteral("Function DEL7"),
               &MainWindow::clearTrade);
    addCommand(functions, "MnuFuncAllx", QStringLiteral("Function AllX"),
               &MainWindow::openAllOrders);
    QMenu* advanced = AddNamedMenu(*idara, "mnuadvanced", QStringLiteral("متقدم"));
    addCommand(advanced, "mnuidarastoredataedit", QStringLiteral("بيانات المخازن"),
               &MainWindow::openMemberAdministration);

    QMenu* update = AddNamedMenu(*menuBar(), "MnuUpdate", QStringLiteral("تحديث"));
    addCommand(update, "MnuCurrentVersion", QStringLiteral("الاصدار الحالي"),
               &MainWindow::showVersion);
    addCommand(update, "MnuUpdateDownload", QStringLiteral("تحميل اخر اصدار"),
               &MainWindow::downloadLatest);

    QMenu* language = AddNamedMenu(*menuBar(), "MnuLanguage", QStringLiteral("Language"));
    addCommand(language, "MnuLanguageCorrect", QStringLiteral("Correct UnreadableLetters"),
               &MainWindow::correctUnreadableLetters);
    showOperatorCommands();
}

// Example: on a server-enforced connection with an ordinary member logged in, the menu is hidden.
// On a database that is not server-enforced, it is always shown.
void MainWindow::showOperatorCommands() {
    operatorMenu_->menuAction()->setVisible(!DbConnection().serverEnforced() ||
                                            IsOperatorAccount());
}

// When the dialog closes, the operator menu is updated first, then the watch follows whichever
// account is now logged in.
void MainWindow::openLogin() {
    LoginDialog screen(this);
    ShowModal(screen);
    showOperatorCommands();
    followAccount();
}

void MainWindow::openMyAccount() {
    // The gate takes false as its first argument here, while every other screen passes true.
    if (!MenuGate(false, AccountTypeRule::Any))
        return;
    ProfileEditor screen(CurrentAccount.storeid, this);
    ShowModal(screen);
    // Followed afterwards so that a change to the account, such as its store type, takes effect on
    // the status bar.
    followAccount();
}

void MainWindow::openDiscountSearch() {
    if (!MenuGate(true, AccountTypeRule::PharmacyOnly))
        return;
    DiscountSearch screen(this);
    ShowModal(screen);
}

void MainWindow::openMyPurchases() {
    if (!MenuGate(true, AccountTypeRule::Any))
        return;
    MyPurchases screen(this);
    ShowModal(screen);
}

void MainWindow::openSurplusBoard() {
    if (!MenuGate(true, AccountTypeRule::Any))
        return;
    SurplusBoard screen(this);
    ShowModal(screen);
}

void MainWindow::openMyOffers() {
    if (!MenuGate(true, AccountTypeRule::WarehouseOnly))
        return;
    MyOffers screen(this);
    ShowModal(screen);
}

void MainWindow::openIncomingOrders() {
    if (!MenuGate(true, AccountTypeRule::WarehouseOrAbove))
        return;
    IncomingOrders screen(this);
    ShowModal(screen);
    // Reads the count again as soon as the screen closes, without waiting for the watch's changed
    // signal.
    showWaitingPharmacies();
}

void MainWindow::openStockStatus() {
    if (!MenuGate(true, AccountTypeRule::WarehouseOnly))
        return;
    StockStatusView screen(this);
    ShowModal(screen);
}

void MainWindow::resetDatabase() {
    ResetDatabase();
}

void MainWindow::clearTrade() {
    ClearTrade();
}

void MainWindow::openAllOrders() {
    AllOrdersCommand(this);
}

void MainWindow::openMemberAdministration() {
    OpenMemberAdministration(this);
}

void MainWindow::showVersion() {
    ShowVersion();
}

// DownloadLatest calls this quit callback only after it has opened the page, and not at all when
// no page is set.
void MainWindow::downloadLatest() {
    // Ends at once, without closing the windows one by one.
    DownloadLatest([] { QCoreApplication::exit(0); });
}

void MainWindow::correctUnreadableLetters() {
    CorrectUnreadableLetters();
}
