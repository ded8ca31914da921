#include "fulfilment/form_all_orders.h"
#include "fulfilment/form_my_order_in.h"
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

namespace {

const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 30, 45));

// A mouse click on a data cell, as the user makes it.
void ClickCell(FlexGrid& grid, int row, int col) {
    const QModelIndex index = grid.model()->index(row - 1, col);
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
}

FlexGrid& Grid(QWidget& window, const char* name) {
    return *window.findChild<FlexGrid*>(QLatin1String(name));
}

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

} // namespace

class TestFulfilmentScreens : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(lines.ColWidth(3), 2260);
        QCOMPARE(lines.ColWidth(6), 0);
        // Pharmacy names descending, then 29 empty rows.
        QCOMPARE(lines.Rows(), 1 + 2 + 29);
        QCOMPARE(RowText(lines, 1),
                 (QStringList{QStringLiteral("بانادول"), QStringLiteral("12.5"),
                              QStringLiteral("2"), QStringLiteral("النور"),
                              QStringLiteral("240315"), QString(), kFirstPharmacy}));
        QCOMPARE(lines.TextMatrix(2, 0), QStringLiteral("بروفين"));
        QVERIFY(lines.TextMatrix(3, 0).isEmpty());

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

        ClickNamed(form, QStringLiteral("Label3"));
        QCOMPARE(pharmacies.Rows(), 25);
        QCOMPARE(
            RowText(pharmacies, 1),
            (QStringList{kSecondPharmacy, QStringLiteral("صيدلية الشفاء"), QStringLiteral("31.5"),
                         QStringLiteral("ميدان التحرير"), QStringLiteral("تحضير"), QString()}));
        // 2 x 100 less 12.5%: the 1000 ordered from the other warehouse is not counted.
        QCOMPARE(RowText(pharmacies, 2).mid(0, 5),
                 (QStringList{kFirstPharmacy, QStringLiteral("صيدلية النور"), QStringLiteral("175"),
                              QStringLiteral("شارع الجيش"), QStringLiteral("تحضير")}));
        QVERIFY(!pharmacies.gridModel()->foreColor(2, 0).isValid());

        // The pharmacy's new lines, from a click on its number.
        ClickCell(pharmacies, 2, 0);
        QCOMPARE(lines.TextMatrix(1, 0), QStringLiteral("بانادول"));
        QVERIFY(lines.TextMatrix(2, 0).isEmpty());

        // A line that arrives while the list is shown is prepared with the others.
        AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("ابيمول"),
                     1, 7});
        ClickCell(pharmacies, 2, 4);
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("تم التحضير")});
        const QString stamp = QStringLiteral("240315103045");
        QCOMPARE(db.column(QStringLiteral("SELECT oknumber FROM duzozedobuy WHERE storeid = ? "
                                          "ORDER BY storeidm, drugname"),
                           {kFirstPharmacy}),
                 (QStringList{stamp, stamp, QStringLiteral("0")}));
        QCOMPARE(pharmacies.TextMatrix(1, 0), kSecondPharmacy);
        QVERIFY(pharmacies.TextMatrix(2, 0).isEmpty());

        ClickNamed(form, QStringLiteral("Label2"));
        // The batch's preparation number in full, under its title.
        QCOMPARE(RowText(pharmacies, 1),
                 (QStringList{kFirstPharmacy, QStringLiteral("صيدلية النور"), QStringLiteral("182"),
                              stamp, QString(), QStringLiteral("شارع الجيش")}));
        QCOMPARE(pharmacies.TextMatrix(0, 3), QStringLiteral("رقم التحضير"));
        QVERIFY(pharmacies.columnWidth(3) > pharmacies.fontMetrics().horizontalAdvance(stamp));
        for (int c = 0; c < pharmacies.Cols(); ++c)
            QCOMPARE(pharmacies.gridModel()->foreColor(1, c), QColor(Qt::red));
        QVERIFY(pharmacies.TextMatrix(2, 0).isEmpty());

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
        const QString marks =
            QStringLiteral("SELECT COALESCE(okmagzan, 'NULL') FROM duzozedobuy WHERE "
                           "drugname = ? ORDER BY storeidm");
        const QVariantList drug{QStringLiteral("بانادول")};

        ClickCell(lines, 1, 5);
        QCOMPARE(lines.TextMatrix(1, 5), QStringLiteral("ok"));
        QCOMPARE(db.column(marks, drug), (QStringList{QStringLiteral("ok"), QString()}));
        ClickCell(lines, 1, 5);
        QVERIFY(lines.TextMatrix(1, 5).isEmpty());
        QCOMPARE(db.column(marks, drug), (QStringList{QString(), QString()}));

        // An empty row does nothing.
        ClickCell(lines, 5, 5);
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
        const int splitHeight = pharmacies.height();

        TriggerNamed(form, "MNuLastWeek");
        QStringList drugs;
        for (int row = 1; !lines.TextMatrix(row, 0).isEmpty(); ++row)
            drugs.append(lines.TextMatrix(row, 0));
        drugs.sort();
        QCOMPARE(drugs, (QStringList{QStringLiteral("اول الاسبوع"), QStringLiteral("بانادول")}));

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
        const QString path = DesktopFolder() + QStringLiteral("AO-24031510.xlsx");
        QFile::remove(path);
        IncomingOrders form;
        TriggerNamed(form, "MNuExcellSave");
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("تم الحفظ علي سطح مكتبك")});
        QVERIFY(QFile::exists(path));

        // A folder in the way: the user is told that nothing was saved.
        QFile::remove(path);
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
        db.logInAsOperator(TestOperator());
        {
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
        QCOMPARE(grid.Rows(), 1 + 3 + 29);
        QCOMPARE(grid.ColWidth(3), 2200);
        QCOMPARE(grid.ColWidth(6), 0);
        QVERIFY(grid.ColWidth(7) > 0);
        QCOMPARE(grid.TextMatrix(0, 5), QStringLiteral("نفذنا"));
        QCOMPARE(grid.TextMatrix(1, 3), QStringLiteral("النور"));
        QCOMPARE(grid.TextMatrix(2, 3), QStringLiteral("النور"));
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
};

RUKNA_TEST_MAIN(TestFulfilmentScreens)
#include "test_fulfilment_screens.moc"
