/*
 * Exercises the MyPurchases screen: its XXX grid of the logged-in pharmacy's order lines, the
 * arrival mark that a click on column 5 toggles in duzozedobuy, and the two saving labels computed
 * from the program's clock. init logs in pharmacy 1001 before every test, and cleanup clears any
 * fixed clock. Rows are seeded with InsertOrder and checked both on screen and in the table.
 */
#include "purchasing/form_my_buy.h"
#include "purchasing/marketplace_rows.h"
#include "purchasing/screen_helpers.h"
#include "session/current_account.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/clock.h"

#include <QLabel>

class TestFormMyBuy : public QObject {
    Q_OBJECT
private slots:
    void init() { LogInPharmacy(); }
    void cleanup() { SetClock({}); }

    // An empty table still gives 25 rows: the header and 24 blank data rows.
    void noLinesShowHeadersAndEmptyRows() {
        TestDatabase db(QStringLiteral("sqlite"));
        MyPurchases screen;
        QCOMPARE(screen.windowTitle(), QStringLiteral("نحن طلبنا"));
        auto* grid = screen.findChild<FlexGrid*>(QStringLiteral("XXX"));
        QCOMPARE(grid->Rows(), 25);
        QCOMPARE(grid->TextMatrix(0, 5), QStringLiteral("وصلنا"));
        QCOMPARE(grid->TextMatrix(0, 6), QStringLiteral("تنفيذ"));
        QCOMPARE(grid->ColWidth(0), 3000);
        QCOMPARE(grid->ColWidth(3), 3000);
        QCOMPARE(GridColumn(*grid, 0).join(QString()), QString());
        QVERIFY(db.errors.isEmpty());
    }

    void listsByWarehouseAndTogglesOwnArrivalMarks_data() { AddBackendRows(EnforcedRow::With); }
    void listsByWarehouseAndTogglesOwnArrivalMarks() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        ScriptedDialogs dialogs;
        // Four lines are seeded: a delivered one the warehouse marked ok, a current one of the
        // same drug and warehouse, one from another warehouse, and one from another pharmacy.
        const QString drug = QStringLiteral("كونكور 5");
        OrderRow delivered{drug, 4};
        delivered.datee = QStringLiteral("240401");
        delivered.oknumber = QStringLiteral("240401100000");
        InsertOrder(db, delivered);
        // The update runs while the delivered line is the only row, so only that line gets the
        // warehouse's ok.
        db.exec(QStringLiteral("UPDATE duzozedobuy SET okmagzan = 'ok'"));
        InsertOrder(db, OrderRow{drug, 6});
        OrderRow otherWarehouse{QStringLiteral("بانادول"), 2};
        otherWarehouse.storegomla = QStringLiteral("ا مخزن");
        InsertOrder(db, otherWarehouse);
        InsertOrder(db, OrderRow{drug, 9, QStringLiteral("1009")}); // another pharmacy

        MyPurchases screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* grid = screen.findChild<FlexGrid*>(QStringLiteral("XXX"));
        QCOMPARE(grid->Rows(), 25);
        // The other pharmacy's 9 is not listed; the grid shows 6, 4, then the other warehouse's 2.
        QCOMPARE(GridColumn(*grid, 2).mid(0, 4),
                 (QStringList{QStringLiteral("6"), QStringLiteral("4"), QStringLiteral("2"),
                              QString()}));
        // Column 4 shows the delivered line's date and column 6 the warehouse's mark.
        QCOMPARE(grid->TextMatrix(2, 4), QStringLiteral("240401"));
        QCOMPARE(grid->TextMatrix(2, 6), QStringLiteral("ok"));

        // Clicks on the name column and on an empty row change no mark.
        ClickCell(*grid, 1, 0);
        ClickCell(*grid, 5, 5);
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE oksaidaly = 'ok'")),
            QStringLiteral("0"));

        // Both of this member's lines of the drug and warehouse, never the other pharmacy's.
        ClickCell(*grid, 1, 5);
        // Only the clicked row shows the mark on screen, though both lines changed in the table.
        QCOMPARE(grid->TextMatrix(1, 5), QStringLiteral("ok"));
        QCOMPARE(grid->TextMatrix(2, 5), QString());
        QCOMPARE(
            db.column(QStringLiteral("SELECT storeid FROM duzozedobuy WHERE oksaidaly = 'ok' ORDER "
                                     "BY storeid")),
            (QStringList{QStringLiteral("1001"), QStringLiteral("1001")}));
        // A second click clears the mark on those same lines, leaving all four rows unmarked.
        ClickCell(*grid, 1, 5);
        QCOMPARE(grid->TextMatrix(1, 5), QString());
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE oksaidaly = ''")),
                 QStringLiteral("4"));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(db.errors.isEmpty());
    }

    void showsTheSavingsOfThisMonthAndTheLastTwelve() {
        TestDatabase db(QStringLiteral("sqlite"));
        // The 20th of May fixes both the current month and the twelve months back.
        SetClock([] { return QDateTime(QDate(2024, 5, 20), QTime(9, 0)); });
        OrderRow thisMonth{QStringLiteral("كونكور 5"), 3};
        thisMonth.datee = QStringLiteral("240503");
        thisMonth.diskout = 12.5; // 20 x 3 x 12.5% = 7.5
        InsertOrder(db, thisMonth);
        OrderRow lastSummer{QStringLiteral("بانادول"), 10};
        lastSummer.datee = QStringLiteral("230715");
        lastSummer.oknumber = QStringLiteral("230715090000"); // 20 x 10 x 10% = 20
        InsertOrder(db, lastSummer);
        MyPurchases screen;
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("LLLSavingMonth"))->text(),
                 QStringLiteral("7.5 جنيه"));
        // The year figure includes this month's: 7.5 + 20 = 27.5, since the July line of the
        // previous year falls within the twelve months.
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("LLLSavingYear"))->text(),
                 QStringLiteral("27.5 جنيه"));
        QVERIFY(db.errors.isEmpty());
    }
};

RUKNA_TEST_MAIN(TestFormMyBuy)
#include "test_form_my_buy.moc"
