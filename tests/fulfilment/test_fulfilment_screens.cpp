/*
 * Drives the IncomingOrders and AllOrdersList windows on each backend row, including the
 * server-enforced variant. The grid "XXX" holds order lines and "XXXP" holds pharmacies. The tests
 * cover preparing a pharmacy's batch, the executed mark, address messages, the last-week and
 * show-all views, export to the desktop, and OrderWatch refreshing the window when another desk
 * adds an order. init logs in as kWarehouse and freezes the clock at kNow, and cleanup undoes
 * both, so preparation stamps and export file names are fixed. ScriptedDialogs captures the
 * messages, and clicks go to the grid's viewport as a user's would.
 */
#include "data/gateway.h"
#include "fulfilment/form_all_orders.h"
#include "fulfilment/form_my_order_in.h"
#include "fulfilment/order_watch.h"
#include "order_rows.h"
#include "session/current_account.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/clock.h"
#include "util/flex_grid.h"
#include "util/shell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// The fixed clock yields the preparation stamp 240315103045 and the hour stamp 24031510 in the
// export file names.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 30, 45));

// A mouse click on a data cell, as the user makes it.
void ClickCell(FlexGrid& grid, int row, int col) {
    // TextMatrix row 0 is the header, so data row r is model row r - 1. scrollTo brings the cell
    // into the viewport before its rectangle is clicked.
    const QModelIndex index = grid.model()->index(row - 1, col);
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
}

FlexGrid& Grid(QWidget& window, const char* name) {
    return *window.findChild<FlexGrid*>(QLatin1String(name));
}

// Every column is included, even those of width 0, so hidden columns such as the pharmacy id are
// compared too.
QStringList RowText(const FlexGrid& grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid.Cols(); ++c)
        cells.append(grid.TextMatrix(row, c));
    return cells;
}

void TriggerNamed(QWidget& window, const char* name) {
    window.findChild<QAction*>(QLatin1String(name))->trigger();
}

void LogInWarehouse() {
    CurrentAccount.blank();
    CurrentAccount.storeid = kWarehouse;
    CurrentAccount.storetype = 2;
    CurrentAccount.mohafaza = QStringLiteral("القاهرة");
}

void AddOrders(TestDatabase& db) {
    AddAccount(db, kFirstPharmacy, QStringLiteral("صيدلية النور"), QStringLiteral("شارع الجيش"));
    AddAccount(db, kSecondPharmacy, QStringLiteral("صيدلية الشفاء"),
               QStringLiteral("ميدان التحرير"));
    AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("بانادول"), 2,
                 100, 12.5, QStringLiteral("0"), QStringLiteral("240315")});
    AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kOtherWarehouse,
                 QStringLiteral("بانادول"), 10, 100});
    AddLine(db, {kSecondPharmacy, QStringLiteral("الشفاء"), kWarehouse, QStringLiteral("بروفين"), 3,
                 10.5, 0, QStringLiteral("0"), QStringLiteral("240301")});
}

// Looks only at column 0 of the data rows, from row 1 to the last.
bool Lists(const FlexGrid& grid, const QString& drug) {
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, 0) == drug)
            return true;
    }
    return false;
}

// The text of a column in the selected row.
QString Selected(const FlexGrid& grid, int col) {
    // currentIndex counts model rows, so one is added to address TextMatrix.
    return grid.TextMatrix(grid.currentIndex().row() + 1, col);
}

// A new order line to a warehouse, written by another desk on its own connection (the
// superuser's on a server-enforced marketplace, as a pharmacy's order goes through the
// server's own function).
void OrderFromAnotherDesk(const TestDatabase& db, const QString& pharmacy, const QString& warehouse,
                          const QString& drug) {
    // A separate Gateway on the same settings, so the insert commits outside the form's own
    // connection.
    Gateway desk(db.settings(), QStringLiteral("another desk"));
    QStringList errors;
    desk.setErrorSink([&errors](const QString& error) { errors.append(error); });
    QVERIFY(desk.execute(
        QStringLiteral("INSERT INTO duzozedobuy (storeid, storecut, storeidm, drugname, quant, "
                       "price, diskout, oknumber, datee, dateelong) VALUES (?, ?, ?, ?, 2, 10, 0, "
                       "'0', '240315', '240315103000')"),
        {pharmacy, QStringLiteral("الامل"), warehouse, drug}));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

// The argument is the backend row's name. For example "postgres" expects Notification, while "odbc
// postgres" and "sqlite" expect Polling.
OrderWatch::Way ExpectedWay(const QString& backend) {
    // Only PostgreSQL's own driver hears the server's announcements.
    return backend.endsWith(QLatin1String("postgres")) && !backend.startsWith(QLatin1String("odbc"))
               ? OrderWatch::Way::Notification
               : OrderWatch::Way::Polling;
}

// How long a test waits for a change that polling finds within its interval: generous, so
// that a loaded machine never decides the verdict.
constexpr int kPatience = 30000;

} // namespace

class TestFulfilmentScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row.
    void init() {
        LogInWarehouse();
        SetClock([] { return kNow; });
    }
    void cleanup() {
        SetClock({});
        CurrentAccount.blank();
    }

    void opensWithEveryLineOfThisWarehouse_data() { AddBackendRows(EnforcedRow::With); }
    void opensWithEveryLineOfThisWarehouse() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        AddOrders(db);
        IncomingOrders form;
        const FlexGrid& lines = Grid(form, "XXX");
        QCOMPARE(form.windowTitle(), QStringLiteral("مطلوب من مخزننا لهذه الجهات"));
        QCOMPARE(RowText(lines, 0),
                 (QStringList{QStringLiteral("الصنف"), QStringLiteral("الخصم"),
                              QStringLiteral("المطلوب"), QStringLiteral("الصيدلية"),
                              QStringLiteral("التاريخ"), QStringLiteral("نفذنا"), QString()}));
        // Column 6 has width 0, so it is hidden, yet RowText still returns its pharmacy id.
        QCOMPARE(lines.ColWidth(3), 2260);
        QCOMPARE(lines.ColWidth(6), 0);
        // Pharmacy names descending, then 29 empty rows.
        QCOMPARE(lines.Rows(), 1 + 2 + 29);
        // Only this warehouse's two lines are listed. The first pharmacy's line to kOtherWarehouse
        // is absent.
        QCOMPARE(RowText(lines, 1),
                 (QStringList{QStringLiteral("بانادول"), QStringLiteral("12.5"),
                              QStringLiteral("2"), QStringLiteral("النور"),
                              QStringLiteral("240315"), QString(), kFirstPharmacy}));
        QCOMPARE(lines.TextMatrix(2, 0), QStringLiteral("بروفين"));
        QVERIFY(lines.TextMatrix(3, 0).isEmpty());

        // The pharmacies grid stays empty until a view is chosen.
        const FlexGrid& pharmacies = Grid(form, "XXXP");
        QCOMPARE(pharmacies.TextMatrix(0, 3), QStringLiteral("رقم التحضير"));
        QCOMPARE(pharmacies.ColWidth(5), 0);
        QVERIFY(pharmacies.TextMatrix(1, 0).isEmpty());
        QVERIFY(db.errors.isEmpty());
    }

    void preparingMovesThePharmacyToARedBatch_data() { AddBackendRows(EnforcedRow::With); }
    void preparingMovesThePharmacyToARedBatch() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        AddOrders(db);
        ScriptedDialogs dialogs;
        IncomingOrders form;
        form.show();
        FlexGrid& pharmacies = Grid(form, "XXXP");
        FlexGrid& lines = Grid(form, "XXX");

        // After Label3, the pharmacies grid lists the pharmacies with unprepared lines, in 25
        // rows.
        ClickNamed(form, QStringLiteral("Label3"));
        QCOMPARE(pharmacies.Rows(), 25);
        // The second pharmacy's total is 3 x 10.5 = 31.5, with no discount.
        QCOMPARE(
            RowText(pharmacies, 1),
            (QStringList{kSecondPharmacy, QStringLiteral("صيدلية الشفاء"), QStringLiteral("31.5"),
                         QStringLiteral("ميدان التحرير"), QStringLiteral("تحضير"), QString()}));
        // 2 x 100 less 12.5%: the 1000 ordered from the other warehouse is not counted.
        QCOMPARE(RowText(pharmacies, 2).mid(0, 5),
                 (QStringList{kFirstPharmacy, QStringLiteral("صيدلية النور"), QStringLiteral("175"),
                              QStringLiteral("شارع الجيش"), QStringLiteral("تحضير")}));
        // An invalid colour means the row keeps the default colour while it is unprepared.
        QVERIFY(!pharmacies.gridModel()->foreColor(2, 0).isValid());

        // The pharmacy's new lines, from a click on its number.
        ClickCell(pharmacies, 2, 0);
        // Only one line: the first pharmacy's line to the other warehouse is not shown.
        QCOMPARE(lines.TextMatrix(1, 0), QStringLiteral("بانادول"));
        QVERIFY(lines.TextMatrix(2, 0).isEmpty());

        // A line that arrives while the list is shown is prepared with the others.
        AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("ابيمول"),
                     1, 7});
        // Clicking column 4 stamps oknumber with the clock on every line from this pharmacy to
        // this warehouse, including the one added after the list was drawn, and shows one message.
        ClickCell(pharmacies, 2, 4);
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("تم التحضير")});
        const QString stamp = QStringLiteral("240315103045");
        // Sorted by storeidm, this warehouse's two lines come first and carry the stamp. The line
        // to kOtherWarehouse keeps "0".
        QCOMPARE(db.column(QStringLiteral("SELECT oknumber FROM duzozedobuy WHERE storeid = ? "
                                          "ORDER BY storeidm, drugname"),
                           {kFirstPharmacy}),
                 (QStringList{stamp, stamp, QStringLiteral("0")}));
        // The prepared pharmacy leaves this list and the second pharmacy moves up to row 1.
        QCOMPARE(pharmacies.TextMatrix(1, 0), kSecondPharmacy);
        QVERIFY(pharmacies.TextMatrix(2, 0).isEmpty());

        // Label2 shows prepared batches. The total 182 is the earlier 175 plus the added line's 1
        // x 7.
        ClickNamed(form, QStringLiteral("Label2"));
        // The batch's preparation number in full, under its title.
        QCOMPARE(RowText(pharmacies, 1),
                 (QStringList{kFirstPharmacy, QStringLiteral("صيدلية النور"), QStringLiteral("182"),
                              stamp, QString(), QStringLiteral("شارع الجيش")}));
        QCOMPARE(pharmacies.TextMatrix(0, 3), QStringLiteral("رقم التحضير"));
        // Column 3 is widened so the full stamp fits.
        QVERIFY(pharmacies.columnWidth(3) > pharmacies.fontMetrics().horizontalAdvance(stamp));
        for (int c = 0; c < pharmacies.Cols(); ++c)
            QCOMPARE(pharmacies.gridModel()->foreColor(1, c), QColor(Qt::red));
        QVERIFY(pharmacies.TextMatrix(2, 0).isEmpty());

        // Clicking the batch lists both of its lines. A set is compared because their order is not
        // checked.
        ClickCell(pharmacies, 1, 0);
        QCOMPARE(lines.Rows(), 1 + 2 + 29);
        QCOMPARE(QSet<QString>({lines.TextMatrix(1, 0), lines.TextMatrix(2, 0)}),
                 QSet<QString>({QStringLiteral("بانادول"), QStringLiteral("ابيمول")}));
        QVERIFY(db.errors.isEmpty());
    }

    void executedMarkTwiceLeavesItAsItWas_data() { AddBackendRows(EnforcedRow::With); }
    void executedMarkTwiceLeavesItAsItWas() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        AddOrders(db);
        IncomingOrders form;
        form.show();
        FlexGrid& lines = Grid(form, "XXX");
        // COALESCE turns NULL into the text 'NULL', so the expected QString() shows the unmarked
        // value is an empty string, not NULL.
        const QString marks =
            QStringLiteral("SELECT COALESCE(okmagzan, 'NULL') FROM duzozedobuy WHERE "
                           "drugname = ? ORDER BY storeidm");
        const QVariantList drug{QStringLiteral("بانادول")};

        // Column 5 toggles the mark on row 1. Only this warehouse's line changes, and the second
        // click clears it again.
        ClickCell(lines, 1, 5);
        QCOMPARE(lines.TextMatrix(1, 5), QStringLiteral("ok"));
        QCOMPARE(db.column(marks, drug), (QStringList{QStringLiteral("ok"), QString()}));
        ClickCell(lines, 1, 5);
        QVERIFY(lines.TextMatrix(1, 5).isEmpty());
        QCOMPARE(db.column(marks, drug), (QStringList{QString(), QString()}));

        // An empty row does nothing.
        ClickCell(lines, 5, 5);
        // Row 5 is one of the empty filler rows, so the click changes neither the grid nor the
        // table.
        QVERIFY(lines.TextMatrix(5, 5).isEmpty());
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE okmagzan = 'ok'")),
                 QStringLiteral("0"));
        QVERIFY(db.errors.isEmpty());
    }

    void pharmacyColumnShowsTheAddress_data() { AddBackendRows(EnforcedRow::With); }
    void pharmacyColumnShowsTheAddress() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        AddOrders(db);
        ScriptedDialogs dialogs;
        IncomingOrders form;
        form.show();
        // Row 2 is the second pharmacy's line, whose message shows its address and id. Row 10 is
        // filler, so its message has both fields blank.
        ClickCell(Grid(form, "XXX"), 2, 3);
        ClickCell(Grid(form, "XXX"), 10, 3);
        QCOMPARE(dialogs.messages,
                 (QStringList{QStringLiteral("العنوان\nميدان التحرير\nالمحمول\n") +
                                  kSecondPharmacy + QStringLiteral("\n"),
                              QStringLiteral("العنوان\n\nالمحمول\n\n")}));
    }

    void showAllAndLastWeek_data() { AddBackendRows(EnforcedRow::With); }
    void showAllAndLastWeek() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        AddOrders(db);
        // This line is dated seven days before the clock and the next one six days before. Last
        // week must include only the later one.
        AddLine(db, {kSecondPharmacy, QStringLiteral("الشفاء"), kWarehouse, QStringLiteral("قديم"),
                     1, 1, 0, QStringLiteral("0"), QStringLiteral("240308")});
        AddLine(db, {kSecondPharmacy, QStringLiteral("الشفاء"), kWarehouse,
                     QStringLiteral("اول الاسبوع"), 1, 1, 0, QStringLiteral("0"),
                     QStringLiteral("240309")});
        IncomingOrders form;
        form.show();
        FlexGrid& pharmacies = Grid(form, "XXXP");
        FlexGrid& lines = Grid(form, "XXX");
        ClickNamed(form, QStringLiteral("Label3"));
        // The pharmacies grid's height in the split view, used later to check that Label2 restores
        // it.
        const int splitHeight = pharmacies.height();

        TriggerNamed(form, "MNuLastWeek");
        QStringList drugs;
        // The loop stops at the first empty filler row.
        for (int row = 1; !lines.TextMatrix(row, 0).isEmpty(); ++row)
            drugs.append(lines.TextMatrix(row, 0));
        drugs.sort();
        QCOMPARE(drugs, (QStringList{QStringLiteral("اول الاسبوع"), QStringLiteral("بانادول")}));

        // Show-all lists this warehouse's four lines plus 29 filler rows. It also clears and
        // shortens the pharmacies grid, and Label2 brings back the split height.
        ClickNamed(form, QStringLiteral("LLLSelectPharmacy"));
        QCOMPARE(lines.Rows(), 1 + 4 + 29);
        QVERIFY(pharmacies.TextMatrix(1, 0).isEmpty());
        QCOMPARE(pharmacies.Rows(), 20);
        QVERIFY(pharmacies.height() < splitHeight);
        ClickNamed(form, QStringLiteral("Label2"));
        QCOMPARE(pharmacies.height(), splitHeight);
    }

    void exportsTheLinesToTheDesktop_data() { AddBackendRows(EnforcedRow::With); }
    void exportsTheLinesToTheDesktop() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        AddOrders(db);
        ScriptedDialogs dialogs;
        // The export file name carries the frozen clock's hour stamp. Removing the file first
        // means the existence check proves this run wrote it.
        const QString path = DesktopFolder() + QStringLiteral("AO-24031510.xlsx");
        QFile::remove(path);
        IncomingOrders form;
        TriggerNamed(form, "MNuExcellSave");
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("تم الحفظ علي سطح مكتبك")});
        QVERIFY(QFile::exists(path));

        // A folder in the way: the user is told that nothing was saved.
        QFile::remove(path);
        // A directory at the file's path makes the save fail, so the second message must be a
        // failure rather than the success text.
        QVERIFY(QDir().mkpath(path));
        TriggerNamed(form, "MNuExcellSave");
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(dialogs.messages.last() != QStringLiteral("تم الحفظ علي سطح مكتبك"));
        QVERIFY(dialogs.messages.last().contains(QStringLiteral("لم يتم حفظ الملف")));
        QDir(path).removeRecursively();
    }

    void allOrdersListsEveryLine_data() { AddBackendRows(EnforcedRow::With); }
    void allOrdersListsEveryLine() {
        RUKNA_TEST_DATABASE(db);
        // AllOrdersList is opened under an operator login, not the warehouse account.
        db.logInAsOperator(TestOperator());
        {
            // Even with no orders, the grid has a header and 29 filler rows across 8 columns.
            AllOrdersList empty;
            const FlexGrid& grid = Grid(empty, "XXX");
            QCOMPARE(grid.Rows(), 30);
            QCOMPARE(grid.Cols(), 8);
            QVERIFY(grid.TextMatrix(1, 0).isEmpty());
        }
        AddOrders(db);
        db.exec(QStringLiteral("UPDATE duzozedobuy SET okmagzan = 'ok' WHERE drugname = ?"),
                {QStringLiteral("بروفين")});
        ScriptedDialogs dialogs;
        AllOrdersList form;
        const FlexGrid& grid = Grid(form, "XXX");
        // All three lines are listed, whatever their warehouse.
        QCOMPARE(grid.Rows(), 1 + 3 + 29);
        QCOMPARE(grid.ColWidth(3), 2200);
        QCOMPARE(grid.ColWidth(6), 0);
        QVERIFY(grid.ColWidth(7) > 0);
        QCOMPARE(grid.TextMatrix(0, 5), QStringLiteral("نفذنا"));
        QCOMPARE(grid.TextMatrix(1, 3), QStringLiteral("النور"));
        QCOMPARE(grid.TextMatrix(2, 3), QStringLiteral("النور"));
        // The bروفين line shows the "ok" set above. Its hidden column 6 holds the pharmacy id.
        QCOMPARE(RowText(grid, 3),
                 (QStringList{QStringLiteral("بروفين"), QStringLiteral("0"), QStringLiteral("3"),
                              QStringLiteral("الشفاء"), QStringLiteral("240301"),
                              QStringLiteral("ok"), kSecondPharmacy, QString()}));

        const QString path = DesktopFolder() + QStringLiteral("AOX-24031510.xlsx");
        QFile::remove(path);
        TriggerNamed(form, "MnuSaveToExcell");
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("تم الحفظ علي سطح مكتبك")});
        QVERIFY(QFile::exists(path));
        QFile::remove(path);
        QVERIFY(db.errors.isEmpty());
    }

    // A pharmacy orders at its own desk: the open window shows the order by itself, the
    // clerk's selected rows and scroll position kept.
    void newOrderShowsByItselfInPlace_data() { AddBackendRows(EnforcedRow::With); }
    void newOrderShowsByItselfInPlace() {
        RUKNA_TEST_DATABASE(db);
        AddOrders(db);
        db.logInAs(ActingAccount());
        // Forty more lines for the first pharmacy make the lines grid long enough to scroll.
        for (int i = 0; i < 40; ++i)
            AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse,
                         QStringLiteral("صنف %1").arg(i, 2, 10, QLatin1Char('0')), 1, 5});
        IncomingOrders form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Each changed signal carries the Way that detected it as its first argument.
        QSignalSpy heard(&form.orderWatch(), &OrderWatch::changed);
        FlexGrid& pharmacies = Grid(form, "XXXP");
        FlexGrid& lines = Grid(form, "XXX");
        ClickNamed(form, QStringLiteral("Label3"));
        // Label3 lists the second pharmacy first, so row 2 is the first pharmacy.
        ClickCell(pharmacies, 2, 1);
        QCOMPARE(Selected(pharmacies, 0), kFirstPharmacy);
        ClickCell(lines, 30, 0);
        const QString drug = Selected(lines, 0);
        QVERIFY(!drug.isEmpty());
        // Scrolls halfway down and records the position, which the refresh must keep.
        lines.verticalScrollBar()->setValue(lines.verticalScrollBar()->maximum() / 2);
        const int scroll = lines.verticalScrollBar()->value();
        QVERIFY(scroll > 0);

        const QString thirdPharmacy = QStringLiteral("1033333333");
        // This pharmacy has no account row. Its order arrives through a separate connection while
        // the window is open.
        OrderFromAnotherDesk(db, thirdPharmacy, kWarehouse, QStringLiteral("زيرتك"));
        // Waits up to kPatience for the refresh, which may come from a notification or from a
        // poll.
        QTRY_VERIFY_WITH_TIMEOUT(Lists(lines, QStringLiteral("زيرتك")), kPatience);
        QCOMPARE(heard.first().first().value<OrderWatch::Way>(), ExpectedWay(backend));
        QCOMPARE(form.orderWatch().way(), ExpectedWay(backend));
        // The new pharmacy heads the list; the selection followed its pharmacy down.
        QCOMPARE(pharmacies.TextMatrix(1, 0), thirdPharmacy);
        // The new pharmacy heads the list and pushes the first pharmacy from row 2 to row 3. Row()
        // and the selection both follow it.
        QCOMPARE(pharmacies.currentIndex().row() + 1, 3);
        QCOMPARE(Selected(pharmacies, 0), kFirstPharmacy);
        QCOMPARE(pharmacies.Row(), 3);
        QCOMPARE(Selected(lines, 0), drug);
        QCOMPARE(lines.verticalScrollBar()->value(), scroll);
        QVERIFY(db.errors.isEmpty());
    }

    // Orders to another warehouse are none of this one's business: its watch never hears them.
    void anotherWarehousesOrdersAreNotHeard_data() { AddBackendRows(EnforcedRow::With); }
    void anotherWarehousesOrdersAreNotHeard() {
        RUKNA_TEST_DATABASE(db);
        AddOrders(db);
        db.logInAs(ActingAccount());
        // A watch on its own, outside any window, for the acting warehouse account.
        OrderWatch watch(ActingAccount());
        QSignalSpy heard(&watch, &OrderWatch::changed);
        // The other warehouse's order commits first. A single signal therefore shows that it was
        // never announced to this watch.
        OrderFromAnotherDesk(db, kFirstPharmacy, kOtherWarehouse, QStringLiteral("زيرتك"));
        OrderFromAnotherDesk(db, kSecondPharmacy, kWarehouse, QStringLiteral("ابيمول"));
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), kPatience);
        // Announcements come in the order of their commits: the other warehouse's would
        // have come first.
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().first().value<OrderWatch::Way>(), ExpectedWay(backend));
        QVERIFY(db.errors.isEmpty());
    }
};

RUKNA_TEST_MAIN(TestFulfilmentScreens)
#include "test_fulfilment_screens.moc"
