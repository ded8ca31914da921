// Renders windows of a marketplace offscreen into PNG files for the README: the surplus
// board as a pharmacy sees it, the stock window with its charts as a warehouse sees it,
// the pharmacy's shortage list matched with the offers, its basket and purchases with what
// the discounts save, and the warehouse's incoming orders as another pharmacy's order
// arrives, with the main window counting the pharmacies waiting. Each is drawn on its own day,
// so that a generated marketplace shows what the window marks; the board sorted by expiry.
// Usage: window_pictures SQLITE_FILE PHARMACY WAREHOUSE BOARD_DAY STOCK_DAY OUT_DIR
// (days as YYYY-MM-DD).
#include "accounts/load_account.h"
#include "app/form_main.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "fulfilment/form_my_order_in.h"
#include "offers/form_quanty_small.h"
#include "purchasing/form_compare_disc.h"
#include "purchasing/form_my_buy.h"
#include "purchasing/form_shortage_list.h"
#include "session/app_look.h"
#include "session/current_account.h"
#include "surplus/form_rwakid_me.h"
#include "util/clickable_label.h"
#include "util/clock.h"
#include "util/flex_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <cstdio>
#include <functional>

namespace {

// Shows the window as a member logged in on that day would open it, and saves its picture.
template <typename Window>
bool Picture(const QString& member, const QDate& day, const QString& file,
             const std::function<void(Window&)>& prepare = {}) {
    SetClock([day] { return QDateTime(day, QTime(11, 0)); });
    if (!LoadAccount(member))
        return false;
    Window window;
    if (prepare)
        prepare(window);
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(file);
    std::printf("%s%s\n", qPrintable(file), saved ? "" : ": not saved");
    return saved;
}

// Drug names much offered in the governorate, in Arabic and in English by turns.
QStringList PopularNames(const QString& governorate, int count) {
    QStringList arabic;
    QStringList english;
    auto query = SelectSql(QStringLiteral("SELECT drugname FROM duzozedoopera WHERE mohafaza = ? "
                                          "GROUP BY drugname ORDER BY COUNT(*) DESC, drugname") +
                               DbConnection().dialect().limitSuffix(100),
                           {governorate});
    while (query && query->next()) {
        const QString name = FieldText(query->value(0));
        (name.at(0).script() == QChar::Script_Arabic ? arabic : english).append(name);
    }
    QStringList names;
    for (int i = 0; names.size() < count && i < std::max(arabic.size(), english.size()); ++i) {
        if (i < arabic.size())
            names.append(arabic.at(i));
        if (i < english.size() && names.size() < count)
            names.append(english.at(i));
    }
    return names;
}

// The pharmacy's shortage list: lines found as typed, in another spelling and by their
// first words; one too large for any stock, one offered nowhere, one with no quantity
// the list can read, and one the pharmacy leaves unticked.
void FillShortageList(ShortageListWindow& window) {
    const QStringList names = PopularNames(CurrentAccount.mohafaza, 6);
    if (names.size() < 6)
        return;
    // An English name in capitals, an Arabic one with its first alef written with hamza.
    QString respelled = names.at(1).toUpper();
    if (const qsizetype alef = respelled.indexOf(QChar(u'ا')); alef >= 0)
        respelled[alef] = QChar(u'أ');
    const QStringList lines{names.at(0) + QStringLiteral("\t10"),
                            respelled + QStringLiteral(", 4"),
                            names.at(2).section(QLatin1Char(' '), 0, 1) + QStringLiteral(" x 3"),
                            names.at(3) + QStringLiteral(", 5000"),
                            QStringLiteral("شراب الاعشاب للكحة, 2"),
                            names.at(4) + QStringLiteral(", عشرة"),
                            names.at(5) + QStringLiteral(", 6")};
    window.findChild<QPlainTextEdit*>(QStringLiteral("TextShortageList"))
        ->setPlainText(lines.join(QLatin1Char('\n')));
    window.matchList();
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("XXXShortage"));
    if (grid->rowCount() == lines.size())
        grid->item(6, 0)->setCheckState(Qt::Unchecked);
}

// Another pharmacy orders one of the warehouse's offers at its own desk, while the
// warehouse's incoming orders are open with a pharmacy selected; the picture is taken once
// the window shows the order by itself.
void AwaitNewOrder(IncomingOrders& window) {
    emit window.findChild<ClickableLabel*>(QStringLiteral("Label3"))->clicked();
    auto* pharmacies = window.findChild<FlexGrid*>(QStringLiteral("XXXP"));
    pharmacies->setCurrentIndex(pharmacies->model()->index(1, 1));
    const QString warehouse = CurrentAccount.storeid;
    QVariantList order;
    {
        // Read out and let go: an unfinished query would keep this connection's snapshot
        // of the database from before the other desk's order.
        auto offer = SelectSql(QStringLiteral("SELECT drugname, price, diskout, storename FROM "
                                              "duzozedoopera WHERE storeid = ? ORDER BY drugname"),
                               {warehouse});
        auto buyer = SelectSql(QStringLiteral("SELECT storeid, storename FROM duzozedomydata WHERE "
                                              "storetype = 1 AND storeid NOT IN (SELECT storeid "
                                              "FROM duzozedobuy WHERE storeidm = ?) ORDER BY "
                                              "storeid"),
                               {warehouse});
        if (!offer || !offer->next() || !buyer || !buyer->next())
            return;
        order = {FieldText(buyer->value(0)),
                 FieldText(buyer->value(1)),
                 warehouse,
                 FieldText(offer->value(3)),
                 FieldText(offer->value(0)),
                 offer->value(1),
                 offer->value(2),
                 DateStamp(Now()),
                 TimeStamp(Now())};
    }
    const QString drug = order.at(4).toString();
    const QString pharmacy = order.at(0).toString();
    {
        Gateway desk(DbConnection().settings(), QStringLiteral("pharmacy desk"));
        desk.execute(QStringLiteral("INSERT INTO duzozedobuy (storeid, storecut, storeidm, "
                                    "storegomla, drugname, quant, price, diskout, datee, "
                                    "dateelong) VALUES (?, ?, ?, ?, ?, 6, ?, ?, ?, ?)"),
                     order);
    }
    auto* lines = window.findChild<FlexGrid*>(QStringLiteral("XXX"));
    const auto shown = [lines, &drug, &pharmacy] {
        for (int row = 1; row < lines->Rows(); ++row) {
            if (lines->TextMatrix(row, 0) == drug && lines->TextMatrix(row, 6) == pharmacy)
                return true;
        }
        return false;
    };
    const QDeadlineTimer deadline(20000);
    while (!shown() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!shown())
        std::fprintf(stderr, "the new order did not show by itself\n");
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: window_pictures SQLITE_FILE PHARMACY WAREHOUSE BOARD_DAY "
                             "STOCK_DAY OUT_DIR\n");
        return 2;
    }
    ApplyArabicLook(app);
    ConnectionSettings settings;
    settings.backend = Backend::Sqlite;
    settings.sqlitePath = args.at(1);
    InstallGateway(std::make_unique<Gateway>(settings));
    const QDir out(args.at(6));
    const auto day = [](const QString& text) { return QDate::fromString(text, Qt::ISODate); };
    const bool board = Picture<SurplusBoard>(
        args.at(2), day(args.at(4)), out.filePath(QStringLiteral("surplus-board.png")),
        [](SurplusBoard& window) {
            window.findChild<QComboBox*>(QStringLiteral("BoardOrder"))->setCurrentIndex(1);
        });
    const bool stock = Picture<StockStatusView>(args.at(3), day(args.at(5)),
                                                out.filePath(QStringLiteral("stock-window.png")));
    const bool shortage = Picture<ShortageListWindow>(
        args.at(2), day(args.at(5)), out.filePath(QStringLiteral("shortage-list.png")),
        FillShortageList);
    const bool basket = Picture<DiscountSearch>(args.at(2), day(args.at(5)),
                                                out.filePath(QStringLiteral("basket-savings.png")));
    const bool purchases = Picture<MyPurchases>(
        args.at(2), day(args.at(5)), out.filePath(QStringLiteral("purchase-savings.png")));
    const bool orders =
        Picture<IncomingOrders>(args.at(3), day(args.at(5)),
                                out.filePath(QStringLiteral("live-orders.png")), AwaitNewOrder);
    const bool waiting = Picture<MainWindow>(
        args.at(3), day(args.at(5)), out.filePath(QStringLiteral("main-window-waiting.png")),
        [](MainWindow& window) {
            window.resize(900, 560);
            window.followAccount();
        });
    return board && stock && shortage && basket && purchases && orders && waiting ? 0 : 1;
}
