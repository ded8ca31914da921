/*
 * Checks the shortage list, from parsing text into drug names and quantities, through matching
 * each line to the best offer with enough stock, to the window that shows the matches, lets lines
 * be ticked and orders them. Parsing tests need no database. Matching and window tests seed the
 * same marketplace through InsertMarketplace and read the window's grid, cells and summary label
 * by object name. init logs a pharmacy in and fixes the clock at noon before each test, and
 * cleanup resets the clock, so only a test that moves the clock itself meets the ordering cutoff.
 */
#include "data/gateway.h"
#include "purchasing/form_compare_disc.h"
#include "purchasing/form_shortage_list.h"
#include "purchasing/marketplace_rows.h"
#include "purchasing/screen_helpers.h"
#include "purchasing/shortage_list.h"
#include "support/keyboard.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/clock.h"
#include "util/text_files.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Member 1001 in Cairo; offers in any other governorate are never matched for it.
const ActingMember kPharmacy{QStringLiteral("1001"), QStringLiteral("صيدلية النور"),
                             QStringLiteral("القاهرة"), QStringLiteral("مصر الجديدة"), 1};

const QString kPanadol = QStringLiteral("بانادول اكسترا 24 قرص");
const QString kInsulin = QStringLiteral("انسولين ميكستارد");
const QString kAmoxil = QStringLiteral("أموكسيل ٥٠٠ مجم");

// Panadol from four warehouses: the best discount has two units left, the next two tie
// on the discount and differ in price. Insulin has too little stock, amoxil is
// stored in another spelling, and vitamin D is offered in another governorate only.
void InsertMarketplace(TestDatabase& db) {
    InsertOffer(db, {kPanadol, 40, 10, QStringLiteral("2001"), QStringLiteral("مخزن الامل")});
    InsertOffer(db, {kPanadol, 42, 15, QStringLiteral("2002"), QStringLiteral("مخزن النيل")});
    InsertOffer(db, {kPanadol, 41, 15, QStringLiteral("2003"), QStringLiteral("مخزن الشفاء")});
    InsertOffer(db, {kPanadol, 40, 20, QStringLiteral("2004"), QStringLiteral("مخزن السلام"),
                     QStringLiteral("القاهرة"), 50});
    // 2004 holds 50, with 30 in another pharmacy's basket and 18 stamped for a third, which leaves
    // 2. 2002 and 2003 tie on discount 15 at prices 42 and 41.
    InsertOrder(db, {kPanadol, 30, QStringLiteral("1500"), QStringLiteral("2004")});
    InsertOrder(db, {kPanadol, 18, QStringLiteral("1501"), QStringLiteral("2004"),
                     QStringLiteral("مخزن السلام"), QStringLiteral("صيدلية"),
                     QStringLiteral("240501120000")});
    InsertOffer(db, {kInsulin, 120, 8, QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
                     QStringLiteral("القاهرة"), 10});
    InsertOffer(db, {kAmoxil, 30, 5, QStringLiteral("2002"), QStringLiteral("مخزن النيل")});
    InsertOffer(db, {QStringLiteral("فيتامين د 1000"), 60, 12, QStringLiteral("2009"),
                     QStringLiteral("مخزن الجيزة"), QStringLiteral("الجيزة")});
}

// The window must keep this object name for its grid; the reference is taken without a null check.
QTableWidget& Grid(QWidget& window) {
    return *window.findChild<QTableWidget*>(QStringLiteral("XXXShortage"));
}

// The cell must hold an item.
QString Cell(QWidget& window, int row, int col) {
    return Grid(window).item(row, col)->text();
}

QString Summary(QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("LLLShortageSummary"))->text();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestShortageList : public QObject {
    Q_OBJECT
private slots:
    // Noon keeps every test before the ordering cutoff unless it sets the time itself.
    void init() {
        LogInPharmacy();
        SetTime(QTime(12, 0));
    }
    void cleanup() { SetClock({}); }

    // Each row gives raw text, the names read and one quantity per line.
    void readsNamesAndQuantities_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("quantities"); // 0: no orderable quantity
        QTest::newRow("tab") << QStringLiteral("بانادول اكسترا\t3")
                             << QStringList{QStringLiteral("بانادول اكسترا")} << QList<double>{3};
        QTest::newRow("further fields ignored")
            << QStringLiteral("Concor 5mg, 2, 45.5") << QStringList{QStringLiteral("Concor 5mg")}
            << QList<double>{2};
        QTest::newRow("times, Arabic digits")
            << QStringLiteral("اوجمنتين 1جم x ١٢") << QStringList{QStringLiteral("اوجمنتين 1جم")}
            << QList<double>{12};
        QTest::newRow("the last times")
            << QStringLiteral("Cal x Mag x 2") << QStringList{QStringLiteral("Cal x Mag")}
            << QList<double>{2};
        QTest::newRow("no quantity, one piece")
            << QStringLiteral("فيتامين سي فوار;\nزنك")
            << QStringList{QStringLiteral("فيتامين سي فوار"), QStringLiteral("زنك")}
            << QList<double>{1, 1};
        QTest::newRow("quoted, invisible marks")
            << QStringLiteral("\"\u200Fريفو\u200E\",4") << QStringList{QStringLiteral("ريفو")}
            << QList<double>{4};
        // A word, zero, a negative number or 6001 all leave the line without a quantity. \r\n, a
        // lone \r and \n each end a line.
        QTest::newRow("bad quantities")
            << QStringLiteral("ريفو, اربعة\r\nزنك; 0\rبروفين\t6001\nكونكور,-2")
            << QStringList{QStringLiteral("ريفو"), QStringLiteral("زنك"), QStringLiteral("بروفين"),
                           QStringLiteral("كونكور")}
            << QList<double>{0, 0, 0, 0};
        QTest::newRow("blank and letterless lines left out")
            << QStringLiteral("\n   \n---, 3\nزنك\n\t\n") << QStringList{QStringLiteral("زنك")}
            << QList<double>{1};
        // The second spelling differs by a hamza, a double space and Arabic digits. It folds to
        // the first, which keeps its name and its place ahead of the other line, and the
        // quantities add: 2 + 3 = 5.
        QTest::newRow("one drug in two spellings adds up")
            << QStringLiteral("أموكسيل 500, 2\nزنك\nاموكسيل  ٥٠٠,3")
            << QStringList{QStringLiteral("أموكسيل 500"), QStringLiteral("زنك")}
            << QList<double>{5, 1};
        // 4000 twice sums to 8000, beyond the largest order, so the merged line has no quantity.
        QTest::newRow("a sum beyond the largest order")
            << QStringLiteral("زنك, 4000\nزنك, 4000") << QStringList{QStringLiteral("زنك")}
            << QList<double>{0};
    }
    void readsNamesAndQuantities() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, quantities);
        const ShortageList list = ParseShortageText(text);
        QStringList readNames;
        QList<double> readQuantities;
        for (const ShortageLine& line : list.lines) {
            readNames.append(line.name);
            readQuantities.append(line.quantity.value_or(0));
        }
        QCOMPARE(readNames, names);
        QCOMPARE(readQuantities, quantities);
        // None of these lists goes over capacity.
        QVERIFY(!list.linesLeftOut);
    }

    // One line over kShortageListCapacity keeps exactly the capacity and sets linesLeftOut. A list
    // at capacity with trailing blank lines does not set it, since blank lines are not counted.
    void longListIsCut() {
        QStringList lines;
        for (int i = 0; i < kShortageListCapacity + 1; ++i)
            lines.append(QStringLiteral("صنف %1").arg(i));
        const ShortageList list = ParseShortageText(lines.join(QLatin1Char('\n')));
        QCOMPARE(int(list.lines.size()), kShortageListCapacity);
        QVERIFY(list.linesLeftOut);
        QVERIFY(!ParseShortageText(lines.mid(1).join(QLatin1Char('\n')) + QStringLiteral("\n\n"))
                     .linesLeftOut);
    }

    void matchesTheBestOfferWithTheStock_data() { AddBackendRows(EnforcedRow::With); }
    void matchesTheBestOfferWithTheStock() {
        RUKNA_TEST_DATABASE(db);
        InsertMarketplace(db);
        const ShortageList list = ParseShortageText(
            QStringLiteral("بانادول اكسترا, 2\nبانادول اكسترا 24, 3\nانسولين ميكستارد, 11\n"
                           "اموكسيل 500 مجم, 4\nفيتامين د\nبانادول, كثير\nاسبرين"));
        // 2 fits the 2 left at 2004, the best discount. 3 does not, so the next discount wins, and
        // of the tie at 15 the lower price, 41 at 2003. The two panadol lines stay separate
        // because their names differ. 11 insulin exceed its 10. The amoxil line finds the stored
        // spelling. Vitamin D is offered only elsewhere. A word as quantity is BadQuantity
        // although offers exist. Aspirin has none.
        const auto matches = MatchShortageList(db.as(kPharmacy), kPharmacy, list.lines);
        QVERIFY(matches);
        QCOMPARE(int(matches->size()), 7);
        const auto& m = *matches;
        struct Expected {
            ShortageState state;
            QString warehouse;
            QString reserved;
        };
        const Expected expected[] = {
            {ShortageState::Offered, QStringLiteral("2004"), QStringLiteral("48")},
            {ShortageState::Offered, QStringLiteral("2003"),
             QStringLiteral("0")}, // the lower price
            {ShortageState::ShortStock, QString(), QString()},
            {ShortageState::Offered, QStringLiteral("2002"), QStringLiteral("0")},
            {ShortageState::NoOffer, QString(), QString()},
            {ShortageState::BadQuantity, QString(), QString()},
            {ShortageState::NoOffer, QString(), QString()}};
        for (std::size_t i = 0; i < m.size(); ++i) {
            QCOMPARE(m[i].state, expected[i].state);
            QCOMPARE(m[i].offer.storeid, expected[i].warehouse);
            QCOMPARE(m[i].offer.reserved, expected[i].reserved);
        }
        QCOMPARE(m[3].offer.drugname, kAmoxil);
        // 41 less 15%; the saving is 41 × 3 × 0.15, and a short-stock line saves nothing.
        QCOMPARE(PriceAfterDiscount(m[1].offer), 41 * 0.85);
        QCOMPARE(LineSaving(m[1]), 41 * 3 * 0.15);
        QCOMPARE(LineSaving(m[2]), 0.0);
        QVERIFY(db.errors.isEmpty());
    }

    // A list longer than one statement takes, with names that fit many drugs among them.
    void matchesEveryLineOfALongList_data() { AddBackendRows(EnforcedRow::With); }
    void matchesEveryLineOfALongList() {
        RUKNA_TEST_DATABASE(db);
        QStringList lines;
        // Lines with i mod 7 = 3 (33 of 230) get no offer, leaving 197. Each offered line must
        // come back with its own name and discount i mod 50.
        for (int i = 0; i < 230; ++i) {
            // Numbers of one width: no name holds another's words.
            const QString name =
                QStringLiteral("دواء رقم %1 اقراص").arg(i, 3, 10, QLatin1Char('0'));
            if (i % 7 != 3)
                InsertOffer(db, {name, 10, double(i % 50), QStringLiteral("2001")});
            lines.append(name + QStringLiteral(", 1"));
        }
        lines.append(QStringLiteral("دواء رقم")); // fits all 197 offered names
        const ShortageList list = ParseShortageLines(lines);
        const auto matches = MatchShortageList(db.as(kPharmacy), kPharmacy, list.lines);
        QVERIFY(matches);
        QCOMPARE(int(matches->size()), 231);
        for (int i = 0; i < 230; ++i) {
            const ShortageMatch& match = (*matches)[std::size_t(i)];
            if (i % 7 == 3) {
                QCOMPARE(match.state, ShortageState::NoOffer);
                continue;
            }
            QCOMPARE(match.state, ShortageState::Offered);
            QCOMPARE(match.offer.drugname, list.lines[std::size_t(i)].name);
            QCOMPARE(match.offer.diskout, QString::number(i % 50));
        }
        QCOMPARE(matches->back().state, ShortageState::TooGeneral);
        QVERIFY(db.errors.isEmpty());
    }

    // The whole road from the keyboard: the list typed, matched, a line unticked and ticked
    // again with Space, and the ticked ones ordered with Enter. Between the matching and
    // the order a second pharmacy takes the last units of one offer and a warehouse
    // changes the discount of another: both lines are refused and listed with the reason.
    void ordersTheTickedLinesAndListsTheRefused_data() { AddBackendRows(EnforcedRow::With); }
    void ordersTheTickedLinesAndListsTheRefused() {
        RUKNA_TEST_DATABASE(db);
        InsertMarketplace(db);
        db.logInAs(kPharmacy);
        ScriptedDialogs dialogs;
        ShortageListWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.findChild<QPlainTextEdit*>(QStringLiteral("TextShortageList"))
            ->setPlainText(QStringLiteral("بانادول اكسترا, 2\nانسولين, 5\nاموكسيل 500\nاسبرين"));
        // Tab leaves the text box for the match button, Return runs the match, and focus lands on
        // the grid.
        TypeKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CMDMatchList"));
        TypeKey(Qt::Key_Return);
        QTableWidget& grid = Grid(window);
        QCOMPARE(grid.rowCount(), 4);
        // Row 0 takes 2004 at price 40, discount 20: 32 after discount and 16 saved on 2 units.
        // Summary: 64 + insulin 5 × 120 less 8% = 552 + one amoxil at 30 less 5% = 28.5, for
        // 644.5, and savings 16 + 48 + 1.5 = 65.5.
        QCOMPARE(Cell(window, 0, 4), QStringLiteral("مخزن السلام"));
        QCOMPARE(Cell(window, 0, 7), QStringLiteral("32"));
        QCOMPARE(Cell(window, 0, 8), QStringLiteral("16"));
        QCOMPARE(Cell(window, 3, 2), QStringLiteral("لا يوجد عرض"));
        QCOMPARE(Summary(window), QStringLiteral("وجد عرض لـ 3 من 4 صنف. المحدد 3 صنف بقيمة "
                                                 "644.5 والتوفير 65.5"));

        // Space on the amoxil line unticks it; a line without an offer cannot be ticked.
        QCOMPARE(QApplication::focusWidget(), &grid);
        // Two Downs reach the amoxil row. The later Space on the aspirin row changes nothing
        // because that row cannot be ticked. Without amoxil the sums are 616 and 64.
        TypeKey(Qt::Key_Down);
        TypeKey(Qt::Key_Down);
        TypeKey(Qt::Key_Space);
        TypeKey(Qt::Key_Down);
        TypeKey(Qt::Key_Space);
        QCOMPARE(grid.item(2, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(grid.item(3, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!(grid.item(3, 0)->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(Summary(window), QStringLiteral("وجد عرض لـ 3 من 4 صنف. المحدد 2 صنف بقيمة "
                                                 "616 والتوفير 64"));
        TypeKey(Qt::Key_Up);
        TypeKey(Qt::Key_Space);
        QCOMPARE(grid.item(2, 0)->checkState(), Qt::Checked);
        auto* order = window.findChild<QPushButton*>(QStringLiteral("CMDOrderTicked"));

        // After 23:00 nothing is ordered.
        SetTime(QTime(23, 30));
        order->click();
        QCOMPARE(dialogs.messages.takeLast(), kOrdersClosedMessage);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")), QStringLiteral("2"));
        SetTime(QTime(12, 0));

        {
            const ActingMember rival{QStringLiteral("1002"), QStringLiteral("صيدلية الرحمة"),
                                     QStringLiteral("القاهرة"), QString(), 1};
            // A connection of its own (on the enforced server, the rival's own login).
            std::optional<Gateway> own;
            // On the enforced server the rival orders through its own login; otherwise a separate
            // Gateway opened with the same settings gives it a connection of its own.
            Gateway& other = db.serverEnforced()
                                 ? db.as(rival)
                                 : own.emplace(db.settings(), QStringLiteral("second pharmacy"));
            QVERIFY(other.open());
            // Discount 20 and price 40 match the offer, so the rival's 1 unit goes through and
            // leaves 1 at 2004, short of our 2.
            QCOMPARE(PlaceOrder(other, rival,
                                {QStringLiteral("مخزن السلام"), QStringLiteral("2004"), kPanadol,
                                 20, 40, 1},
                                Now()),
                     OrderOutcome::Placed);
        }
        // The warehouse lowers the amoxil discount after the matching.
        db.exec(QStringLiteral("UPDATE duzozedoopera SET diskout = 4 WHERE storeid = '2002' AND "
                               "drugname = ?"),
                {kAmoxil});
        TypeKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order);
        // Return on the focused order button asks once for the 3 ticked lines, then reports 1
        // placed and each refused line with its reason. Each line's status goes into column 2 of
        // its row, and only the insulin line at 2001 is stored for 1001.
        TypeKey(Qt::Key_Return);
        const QString termsChanged =
            QStringLiteral("غير المخزن السعر او الخصم بعد البحث، ابحث مرة اخرى");
        QCOMPARE(dialogs.questions, QStringList{QStringLiteral("هل تود طلب 3 صنف من القائمة")});
        QCOMPARE(dialogs.messages,
                 QStringList{QStringLiteral("تم طلب 1 من 3 صنف\nلم يطلب:\nبانادول اكسترا: ") +
                             kShortStockMessage + QStringLiteral("\nاموكسيل 500: ") +
                             termsChanged});
        QCOMPARE(Cell(window, 0, 2), QStringLiteral("لم يطلب: ") + kShortStockMessage);
        QCOMPARE(Cell(window, 1, 2), QStringLiteral("تم الطلب"));
        QCOMPARE(Cell(window, 2, 2), QStringLiteral("لم يطلب: ") + termsChanged);
        QCOMPARE(
            db.column(QStringLiteral("SELECT storeidm FROM duzozedobuy WHERE storeid = '1001'")),
            QStringList{QStringLiteral("2001")});
        QVERIFY(db.errors.isEmpty());
    }

    void loadsTheListFromTheDesktop() {
        // Runs on sqlite, with the temporary directory standing as the desktop. The first load
        // finds no file and shows the missing-file message. The second decodes the Windows-1256
        // file, turns its CRLF endings into \n, and matches it: insulin at 120 less 8% = 110.4.
        TestDatabase db(QStringLiteral("sqlite"));
        InsertMarketplace(db);
        ScriptedDialogs dialogs;
        QTemporaryDir desktop;
        ShortageListWindow window(nullptr, desktop.path());
        ClickNamed(window, QStringLiteral("CMDLoadList"));
        QCOMPARE(dialogs.messages,
                 QStringList{QStringLiteral("لا يوجد الملف نواقص.csv على سطح المكتب")});
        // Arabic Windows writes its files in Windows-1256.
        WriteFile(desktop.filePath(kShortageListFileName),
                  QStringEncoder("windows-1256")
                      .encode(QStringLiteral("انسولين ميكستارد;3\r\nاسبرين\r\n")));
        ClickNamed(window, QStringLiteral("CMDLoadList"));
        QCOMPARE(
            window.findChild<QPlainTextEdit*>(QStringLiteral("TextShortageList"))->toPlainText(),
            QStringLiteral("انسولين ميكستارد;3\nاسبرين"));
        QCOMPARE(Grid(window).rowCount(), 2);
        QCOMPARE(Cell(window, 0, 3), kInsulin);
        QCOMPARE(Cell(window, 0, 7), QStringLiteral("110.4"));
    }

    // The trading screen opens the list and shows the basket again when it closes.
    void opensFromTheTradingScreen() {
        TestDatabase db(QStringLiteral("sqlite"));
        ScriptedDialogs dialogs;
        DiscountSearch screen;
        // The hook runs while the shortage dialog is open and adds an insulin basket line. The
        // trading grid showing it afterwards means the basket is read again once the dialog
        // closes.
        dialogs.onModal(QStringLiteral("FormShortageList"), [&](QDialog&) {
            InsertOrder(db, {kInsulin, 2});
        });
        ClickNamed(screen, QStringLiteral("CMDShortageList"));
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FormShortageList")});
        QCOMPARE(screen.findChild<FlexGrid*>(QStringLiteral("XXX"))->TextMatrix(1, 0), kInsulin);
    }
};

// The moc include that follows supplies the meta-object code Q_OBJECT needs in a .cpp file.
RUKNA_TEST_MAIN(TestShortageList)
#include "test_shortage_list.moc"
