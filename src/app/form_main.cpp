#include "app/form_main.h"

#include "accounts/form_login.h"
#include "accounts/form_store_edit.h"
#include "app/current_account.h"
#include "app/menu_gate.h"
#include "app/operator_commands.h"
#include "fulfilment/form_my_order_in.h"
#include "offers/form_my_order.h"
#include "offers/form_quanty_small.h"
#include "purchasing/form_compare_disc.h"
#include "purchasing/form_my_buy.h"
#include "surplus/form_rwakid_me.h"
#include "util/dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QResizeEvent>

FormMain::FormMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Rukna  15"));
    setWindowIcon(QIcon(QStringLiteral(":/rukna.png")));
    resize(1000, 680);
    setMinimumSize(640, 420);

    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setPixmap(QPixmap(QStringLiteral(":/background.jpg")));
    image1_->setScaledContents(true);
    image1_->lower();
    buildMenus();
}

void FormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The picture covers the whole window, from its top-left corner, at any size.
    image1_->setGeometry(0, 0, width(), height());
    image1_->lower();
}

QAction* FormMain::addCommand(QMenu* menu, const char* name, const QString& caption,
                              void (FormMain::*slot)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void FormMain::buildMenus() {
    const auto submenu = [this](QMenu* parent, const char* name, const QString& caption) {
        QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };

    QMenu* login = submenu(nullptr, "MnuLoginMneu", QStringLiteral("التسجيل"));
    addCommand(login, "MnuLogintoapp", QStringLiteral("تسجيل الدخول"), &FormMain::openLogin);
    addCommand(login, "MNUMyAccount", QStringLiteral("حسابي"), &FormMain::openMyAccount);

    QMenu* pharmacies = submenu(nullptr, "MnuPharmacies", QStringLiteral("صيدليات"));
    addCommand(pharmacies, "mnuBestDisk", QStringLiteral("اوردر شراء"),
               &FormMain::openDiscountSearch);
    addCommand(pharmacies, "MNUORDERSSHOW", QStringLiteral("نحن طلبنا"),
               &FormMain::openMyPurchases);

    QMenu* surplus = submenu(nullptr, "MnuSep3262", QStringLiteral("الرواكد"));
    addCommand(surplus, "MnuRawakid", QStringLiteral("تبليغ الرواكد"), &FormMain::openSurplusBoard);

    QMenu* stores = submenu(nullptr, "mnuSotres", QStringLiteral("المخازن"));
    addCommand(stores, "mnuStoresEditMyDrugs", QStringLiteral("ادوية مخزني"),
               &FormMain::openMyOffers);
    addCommand(stores, "MNUORDERRequstedFromUs", QStringLiteral("مطلوب من مخزننا"),
               &FormMain::openIncomingOrders);
    addCommand(stores, "MnuStockMayEnd", QStringLiteral("اوشك علي النفاذ"),
               &FormMain::openStockStatus);

    QMenu* idara = submenu(nullptr, "MnuIdara", QStringLiteral("الادارة"));
    QMenu* functions = submenu(idara, "MnuFunctions", QStringLiteral("GXFunctions"));
    addCommand(functions, "MnuFunctionRST50", QStringLiteral("Function RST 50"),
               &FormMain::resetDatabase);
    addCommand(functions, "MNuFunctionDEl7", QStringLiteral("Function DEL7"),
               &FormMain::clearTrade);
    addCommand(functions, "MnuFuncAllx", QStringLiteral("Function AllX"), &FormMain::openAllOrders);
    QMenu* advanced = submenu(idara, "mnuadvanced", QStringLiteral("متقدم"));
    addCommand(advanced, "mnuidarastoredataedit", QStringLiteral("بيانات المخازن"),
               &FormMain::openMemberAdministration);

    QMenu* update = submenu(nullptr, "MnuUpdate", QStringLiteral("تحديث"));
    addCommand(update, "MnuCurrentVersion", QStringLiteral("الاصدار الحالي"),
               &FormMain::showVersion);
    addCommand(update, "MnuUpdateDownload", QStringLiteral("تحميل اخر اصدار"),
               &FormMain::downloadLatest);

    QMenu* language = submenu(nullptr, "MnuLanguage", QStringLiteral("Language"));
    addCommand(language, "MnuLanguageCorrect", QStringLiteral("Correct UnreadableLetters"),
               &FormMain::correctUnreadableLetters);
}

void FormMain::openLogin() {
    FormLogin screen(this);
    ShowModal(screen);
}

void FormMain::openMyAccount() {
    if (!MenuGate(false, AccountTypeRule::Any))
        return;
    FormStoreEdit screen(CurrentAccount.storeid, this);
    ShowModal(screen);
}

void FormMain::openDiscountSearch() {
    if (!MenuGate(true, AccountTypeRule::PharmacyOnly))
        return;
    FormCompareDisc screen(this);
    ShowModal(screen);
}

void FormMain::openMyPurchases() {
    if (!MenuGate(true, AccountTypeRule::Any))
        return;
    FormMyBuy screen(this);
    ShowModal(screen);
}

void FormMain::openSurplusBoard() {
    if (!MenuGate(true, AccountTypeRule::Any))
        return;
    FormRwakidMe screen(this);
    ShowModal(screen);
}

void FormMain::openMyOffers() {
    if (!MenuGate(true, AccountTypeRule::WarehouseOnly))
        return;
    FormMyOrder screen(this);
    ShowModal(screen);
}

void FormMain::openIncomingOrders() {
    if (!MenuGate(true, AccountTypeRule::WarehouseOrAbove))
        return;
    FormMyOrderIn screen(this);
    ShowModal(screen);
}

void FormMain::openStockStatus() {
    if (!MenuGate(true, AccountTypeRule::WarehouseOnly))
        return;
    FormQuantySmall screen(this);
    ShowModal(screen);
}

void FormMain::resetDatabase() {
    ResetDatabase();
}

void FormMain::clearTrade() {
    ClearTrade();
}

void FormMain::openAllOrders() {
    AllOrdersCommand(this);
}

void FormMain::openMemberAdministration() {
    OpenMemberAdministration(this);
}

void FormMain::showVersion() {
    ShowVersion();
}

void FormMain::downloadLatest() {
    // Ends at once, without closing the windows one by one.
    DownloadLatest([] { QCoreApplication::exit(0); });
}

void FormMain::correctUnreadableLetters() {
    CorrectUnreadableLetters();
}
