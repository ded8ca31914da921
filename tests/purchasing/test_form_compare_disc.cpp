/*
 * Exercises the DiscountSearch screen through its widgets, found by object name: the offers grid
 * Flx1, the basket grid XXX, the TextSearchDrugs box and the caption labels. Offers and order
 * lines are seeded into a test database, and ScriptedDialogs records every message, question and
 * input box, supplying the answers queued before each click. The program's clock is fixed so the
 * ordering cut-off can be driven. init logs in pharmacy 1001 and sets noon before every test, and
 * cleanup hands SetClock an empty function so no fixed time carries into the next test. Tests with
 * a _data slot run once per backend row.
 */
#include "data/gateway.h"
#include "purchasing/form_compare_disc.h"
#include "purchasing/marketplace_rows.h"
#include "purchasing/screen_helpers.h"
#include "session/current_account.h"
#include "support/keyboard.h"
#include "support/scripted_dialogs.h"
#include "support/search_spellings.h"
#include "support/test_main.h"
#include "util/clock.h"
#include "util/input_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

// kShortStock is expected when the asked quantity exceeds the stock left after other pharmacies'
// lines. kCutOff is asked as a question from 23:00:00 through 23:59:59. kDrug is the one drug most
// tests offer and order.
const QString kShortStock = QStringLiteral("رصيد الدواء في المخزن غير كافي");
const QString kCutOff = QStringLiteral("بعد  الحادية عشرة مساءا لا يمكن عمل طلبيات شراء  ");
const QString kDrug = QStringLiteral("بانادول اكسترا اقراص");

// The lookup is dereferenced directly, so the name must match a FlexGrid child of the screen.
FlexGrid& Grid(QWidget& screen, const char* name) {
    return *screen.findChild<FlexGrid*>(QLatin1String(name));
}

QString Caption(QWidget& screen, const char* name) {
    return screen.findChild<QLabel*>(QLatin1String(name))->text();
}

// The search runs on Return, so each call sets the whole text first and then presses it.
void Search(QWidget& screen, const QString& text) {
    auto* box = screen.findChild<QLineEdit*>(QStringLiteral("TextSearchDrugs"));
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestFormCompareDisc : public QObject {
    Q_OBJECT
private slots:
    void init() {
        LogInPharmacy();
        SetTime(QTime(12, 0));
    }
    void cleanup() { SetClock({}); }

    // A screen opened without a login or data: both grids show their empty shape, and the search
    // button does not search.
    void opensWithGridsAndHint() {
        TestDatabase db(QStringLiteral("sqlite"));
        ScriptedDialogs dialogs;
        DiscountSearch screen;
        QCOMPARE(screen.windowTitle(), QStringLiteral("مقارنة خصومات دواء"));
        FlexGrid& offers = Grid(screen, "Flx1");
        FlexGrid& lines = Grid(screen, "XXX");
        // Row 0 is the header, so 20 rows give 19 empty data rows; GridColumn skips row 0.
        QCOMPARE(offers.Rows(), 20);
        QCOMPARE(GridColumn(offers, 0).join(QString()), QString());
        // Columns 1 and 6 have zero width. They carry the warehouse id and the stock, which the
        // search test reads back, without showing them.
        const int offerWidths[] = {1700, 0, 1400, 3900, 1500, 3950, 0, 1300};
        for (int c = 0; c < 8; ++c)
            QCOMPARE(offers.ColWidth(c), offerWidths[c]);
        QCOMPARE(offers.TextMatrix(0, 7), QStringLiteral("محجوز"));
        QCOMPARE(offers.TextMatrix(0, 6), QStringLiteral("رصيد المخزن"));
        QCOMPARE(lines.Rows(), 25);
        // Columns 6 and 9 are hidden the same way. In the other tests, 6 holds the store id and 9
        // holds the value that marks a line as being delivered.
        const int lineWidths[] = {3300, 1200, 1200, 1200, 2500, 2700, 0, 1200, 500, 0};
        for (int c = 0; c < 10; ++c)
            QCOMPARE(lines.ColWidth(c), lineWidths[c]);
        QCOMPARE(lines.TextMatrix(0, 7), QStringLiteral("جملة"));
        // Column 8 has no header. Each basket line shows X there, and a click on it asks to delete
        // the line.
        QCOMPARE(lines.TextMatrix(0, 8), QString());
        QCOMPARE(Caption(screen, "LLLTOtal"), QStringLiteral("0"));
        QCOMPARE(Caption(screen, "LLLMSG"),
                 QStringLiteral("يمكنك الاستمرار في اضافة الاصناف والتعديل في الاوردر"));
        QVERIFY(screen.findChild<QAction*>(QStringLiteral("MnuDeleteAll")));

        // The button only adds one message; the offers grid keeps its 20 empty rows.
        ClickNamed(screen, QStringLiteral("Command1"));
        QCOMPARE(dialogs.messages,
                 QStringList{QStringLiteral("يمكنك تنفيذ البحث بالضغط انتر اثناء كتابة المقطع")});
        QCOMPARE(offers.Rows(), 20);
        QVERIFY(db.errors.isEmpty());
    }

    void enterListsTheGovernoratesOffersByDiscount_data() { AddBackendRows(EnforcedRow::With); }
    // Four offers of kDrug are seeded. Three are in the pharmacy's governorate, with discounts 10,
    // 17.5 and 12. One is in another governorate, with 40. Another pharmacy also holds a line of 8
    // units on warehouse 2003.
    void enterListsTheGovernoratesOffersByDiscount() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        ScriptedDialogs dialogs;
        InsertOffer(db,
                    OfferRow{kDrug, 30, 10, QStringLiteral("2001"), QStringLiteral("مخزن الامل")});
        InsertOffer(
            db, OfferRow{kDrug, 30, 17.5, QStringLiteral("2002"), QStringLiteral("مخزن الشفاء")});
        InsertOffer(db,
                    OfferRow{kDrug, 30, 12, QStringLiteral("2003"), QStringLiteral("مخزن النيل")});
        InsertOffer(db, OfferRow{kDrug, 30, 40, QStringLiteral("2004"),
                                 QStringLiteral("مخزن الجيزة"), QStringLiteral("الجيزة")});
        InsertOrder(db, OrderRow{kDrug, 8, QStringLiteral("1500"), QStringLiteral("2003")});
        DiscountSearch screen;
        FlexGrid& offers = Grid(screen, "Flx1");

        Search(screen, QStringLiteral("بانادول اكسترا"));
        QCOMPARE(offers.Rows(), 20);
        // Offers are sorted by discount from highest down: 17.5, 12, 10, then a blank row. The 40
        // in the other governorate is left out even though it is the best.
        QCOMPARE(GridColumn(offers, 4).mid(0, 4),
                 (QStringList{QStringLiteral("17.5"), QStringLiteral("12"), QStringLiteral("10"),
                              QString()}));
        // Column 7 shows what other lines already reserve. The 8 units ordered from warehouse 2003
        // land on the second row, whose discount is 12.
        QCOMPARE(GridColumn(offers, 7).mid(0, 3),
                 (QStringList{QStringLiteral("0"), QStringLiteral("8"), QStringLiteral("0")}));
        QCOMPARE(offers.TextMatrix(2, 1), QStringLiteral("2003"));
        QCOMPARE(offers.TextMatrix(2, 3), QStringLiteral("مخزن النيل"));
        QCOMPARE(offers.TextMatrix(2, 6), QStringLiteral("100"));

        // The same words in reverse order match nothing, so the typed words are matched in their
        // order.
        Search(screen, QStringLiteral("اكسترا بانادول"));
        QCOMPARE(offers.Rows(), 20);
        QCOMPARE(GridColumn(offers, 5).join(QString()), QString());
        // A search that lists offers, followed by an empty search, leaves column 5 blank: an empty
        // box clears the results rather than keeping the last ones.
        Search(screen, QStringLiteral("بانادول"));
        Search(screen, QString());
        QCOMPARE(offers.Rows(), 20);
        QCOMPARE(GridColumn(offers, 5).join(QString()), QString());
        QVERIFY(db.errors.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void typedSpellingsFindEveryStoredSpelling_data() { AddBackendRows(EnforcedRow::With); }
    // Every stored spelling gets an offer. Each case types its text and presses Return, and the
    // grid must list exactly the expected names.
    void typedSpellingsFindEveryStoredSpelling() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        ScriptedDialogs dialogs;
        for (const QString& name : SpellingNames())
            InsertOffer(db, OfferRow{name});
        DiscountSearch screen;
        FlexGrid& offers = Grid(screen, "Flx1");
        std::vector<SpellingCase> cases = SpellingCases();
        for (const SpellingCase& c : LikeSpellingCases())
            cases.push_back(c);
        auto* box = screen.findChild<QLineEdit*>(QStringLiteral("TextSearchDrugs"));
        for (const SpellingCase& c : cases) {
            box->clear();
            // Each character goes in as its own key event, so whatever the box does per keystroke
            // runs as in real typing.
            for (const QChar character : c.typed)
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(character),
                                    Qt::NoModifier);
            QTest::keyClick(box, Qt::Key_Return);
            QStringList listed = GridColumn(offers, 5);
            // Blank cells of unused rows are dropped and the names sorted, so the grid's discount
            // order does not affect the comparison.
            listed.removeAll(QString());
            QVERIFY2(SortedNames(listed) == c.found, qPrintable(c.typed));
        }
        QVERIFY(db.errors.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Each backend gets the same cases. typed is entered in the quantity box; written is the quant
    // expected on the pharmacy's one line, or empty for none; message is the text expected in a
    // message or question.
    void orderingChecksTimeQuantityAndStock_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("typed"); // "cancel" clicks Cancel
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        const QTime noon(12, 0);
        for (const QString& b : TestBackends(EnforcedRow::With)) {
            const QByteArray p = b.toLatin1() + ": ";
            // The cut-off starts exactly at 23:00:00. One second before, orders still go through,
            // and from midnight they go through again.
            QTest::newRow(p + "22:59:59") << b << QTime(22, 59, 59) << 100.0 << "5"
                                          << "5"
                                          << "";
            QTest::newRow(p + "23:00:00") << b << QTime(23, 0) << 100.0 << "5"
                                          << "" << kCutOff;
            QTest::newRow(p + "23:59:59") << b << QTime(23, 59, 59) << 100.0 << "5"
                                          << "" << kCutOff;
            QTest::newRow(p + "00:00:00") << b << QTime(0, 0) << 100.0 << "5"
                                          << "5"
                                          << "";
            // The other pharmacy's 90 units leave 6090 - 90 = 6000, so 6000 is accepted. 6001
            // writes nothing and says nothing even with 7000 - 90 = 6910 left, so no quantity
            // above 6000 is taken.
            QTest::newRow(p + "6000") << b << noon << 6090.0 << "6000"
                                      << "6000"
                                      << "";
            QTest::newRow(p + "6001") << b << noon << 7000.0 << "6001"
                                      << ""
                                      << "";
            QTest::newRow(p + "fraction") << b << noon << 100.0 << "2.5"
                                          << "2.5"
                                          << "";
            // With stock 100, 100 - 90 = 10 units remain: 10 is taken, and 11 is refused with
            // kShortStock.
            QTest::newRow(p + "last units") << b << noon << 100.0 << "10"
                                            << "10"
                                            << "";
            QTest::newRow(p + "one too many") << b << noon << 100.0 << "11"
                                              << "" << kShortStock;
            // Zero, empty, non-numeric and negative input, and Cancel, all write nothing and show
            // no message.
            for (const char* silent : {"0", "", "abc", "-5", "cancel"})
                QTest::newRow(p + "silent " + silent) << b << noon << 100.0 << silent << ""
                                                      << "";
        }
    }
    void orderingChecksTimeQuantityAndStock() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        QFETCH(QTime, time);
        QFETCH(double, stock);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        InsertOffer(db, OfferRow{kDrug, 20, 12.5, QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("القاهرة"), stock});
        // The 90 units ordered by pharmacy 1500 reduce what is left for this pharmacy.
        InsertOrder(db, OrderRow{kDrug, 90, QStringLiteral("1500")});
        DiscountSearch screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Search(screen, QStringLiteral("بانادول"));
        // The clock moves only after the search, so only the click sees the tested time.
        SetTime(time);
        if (typed == QLatin1String("cancel"))
            dialogs.cancelInput();
        else
            dialogs.answerInput(typed);

        ClickCell(Grid(screen, "Flx1"), 1, 5);
        const bool cutOff = message == kCutOff;
        // At the cut-off the warning comes as a question and no quantity box ("FFFIB") opens.
        // Every other case opens exactly one box.
        QCOMPARE(dialogs.questions, cutOff ? QStringList{kCutOff} : QStringList{});
        QCOMPARE(dialogs.modals, cutOff ? QStringList{} : QStringList{QStringLiteral("FFFIB")});
        // Only kShortStock arrives as a plain message; the cut-off text is already checked among
        // the questions.
        QCOMPARE(dialogs.messages,
                 message.isEmpty() || cutOff ? QStringList{} : QStringList{message});
        const QStringList mine =
            db.column(QStringLiteral("SELECT quant FROM duzozedobuy WHERE storeid = '1001'"));
        QCOMPARE(mine, written.isEmpty() ? QStringList{} : QStringList{written});
        if (!written.isEmpty()) {
            FlexGrid& lines = Grid(screen, "XXX");
            QCOMPARE(lines.TextMatrix(1, 3), written);
            // The basket line's stamp comes from the clock at the moment of ordering, on SetTime's
            // fixed day.
            QCOMPARE(lines.TextMatrix(1, 5),
                     FormatStamp(TimeStamp(QDateTime(QDate(2024, 5, 1), time))));
            QCOMPARE(lines.TextMatrix(1, 6), QStringLiteral("1001"));
        }
        QVERIFY(db.errors.isEmpty());
    }

    // The warehouse republishes the drug from its own desk while the pharmacy has the
    // search open: the order on the old row writes nothing, says why, and the row shows
    // the current terms, on which the next order goes through.
    void orderAfterARepublishShowsTheCurrentTerms_data() { AddBackendRows(EnforcedRow::With); }
    // The first order is refused, writes nothing, and the row reloads to price 40 and discount 2.
    // The repeated order then writes one line and adds no message.
    void orderAfterARepublishShowsTheCurrentTerms() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        ScriptedDialogs dialogs;
        InsertOffer(db, OfferRow{kDrug, 25, 35, QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("القاهرة"), 100});
        DiscountSearch screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Search(screen, QStringLiteral("بانادول"));
        FlexGrid& offers = Grid(screen, "Flx1");
        // Column 2 holds the price and column 4 the discount.
        QCOMPARE(offers.TextMatrix(1, 2) + QLatin1Char('|') + offers.TextMatrix(1, 4),
                 QStringLiteral("25|35"));
        {
            // A second connection under its own name plays the warehouse and lives only in this
            // block. Its transaction deletes and reinserts the offer in one commit.
            Gateway warehouse(db.settings(), QStringLiteral("warehouse desk"));
            QVERIFY(warehouse.open());
            QCOMPARE(warehouse.transaction([](Transaction& tx) {
                return tx.execute(QStringLiteral("DELETE FROM duzozedoopera WHERE drugname = ?"),
                                  {kDrug}) &&
                       tx.execute(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, "
                                                 "diskout, storeid, storename, mohafaza, quant) "
                                                 "VALUES (?, 40, 2, '2001', 'مخزن الامل', "
                                                 "'القاهرة', 100)"),
                                  {kDrug});
            }),
                     Gateway::Outcome::Committed);
        }

        dialogs.answerInput(QStringLiteral("6"));
        ClickCell(offers, 1, 5);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().contains(QStringLiteral("غير المخزن سعر او خصم")));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")), QStringLiteral("0"));
        QCOMPARE(offers.TextMatrix(1, 2) + QLatin1Char('|') + offers.TextMatrix(1, 4),
                 QStringLiteral("40|2"));

        dialogs.answerInput(QStringLiteral("6"));
        ClickCell(offers, 1, 5);
        QCOMPARE(dialogs.messages.size(), 1);
        // Price, discount and quantity are packed into one number: 40 x 10000 + 2 x 100 + 6 =
        // 400206, so the line was written on the new terms.
        QCOMPARE(db.column(QStringLiteral(
                     "SELECT price * 10000 + diskout * 100 + quant FROM duzozedobuy")),
                 QStringList{QStringLiteral("400206")});
        QCOMPARE(Grid(screen, "XXX").TextMatrix(1, 1), QStringLiteral("40"));
        QVERIFY(db.errors.isEmpty());
    }

    // Closing the quantity box from its frame is Cancel, even right after an order: no
    // earlier quantity is ordered again. Enter on the offer's row opens the box, which
    // waits for the quantity even while that Enter is held; the new quantity replaces
    // the basket's line.
    void quantityBoxFromTheKeyboardAndItsFrame() {
        TestDatabase db(QStringLiteral("sqlite"));
        ScriptedDialogs dialogs;
        InsertOffer(db, OfferRow{kDrug, 20, 12.5, QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("القاهرة"), 100});
        DiscountSearch screen;
        screen.show();
        // The keyboard part below needs the window active, not only exposed.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        Search(screen, QStringLiteral("بانادول"));
        FlexGrid& offers = Grid(screen, "Flx1");
        dialogs.answerInput(QStringLiteral("6"));
        ClickCell(offers, 1, 5);
        // Closing the box from its frame must not reuse the previous answer of 6, so the table
        // still holds a single line of 6.
        dialogs.closeInput();
        ClickCell(offers, 1, 5);
        const QString quantities = QStringLiteral("SELECT quant FROM duzozedobuy ORDER BY quant");
        QCOMPARE(db.column(quantities), QStringList{QStringLiteral("6")});

        offers.setFocus();
        // Model row 0 is grid row 1, the first data row, as in ClickCell's row - 1.
        offers.setCurrentIndex(offers.model()->index(0, 5));
        dialogs.typeInput(QStringLiteral("4"), 10);
        // Return on the current offer opens the box. The new quantity 4 replaces the 6 rather than
        // adding a second line.
        PressKey(Qt::Key_Return); // its repeats and release reach the box it opened
        QCOMPARE(db.column(quantities), QStringList{QStringLiteral("4")});
        // Three boxes opened: the answered one, the closed one and the one opened by Return.
        QCOMPARE(dialogs.modals, QStringList(3, QStringLiteral("FFFIB")));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void nobodyOrdersFromTheirOwnOfferOrAnEmptyRow() {
        TestDatabase db(QStringLiteral("sqlite"));
        ScriptedDialogs dialogs;
        // The only offer belongs to pharmacy 1001, the logged-in account itself.
        InsertOffer(
            db, OfferRow{kDrug, 20, 12.5, QStringLiteral("1001"), QStringLiteral("صيدلية النور")});
        DiscountSearch screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        Search(screen, QStringLiteral("بانادول"));
        // Row 1 is the pharmacy's own offer and row 5 is empty. Neither click opens a quantity box
        // or writes a line.
        ClickCell(Grid(screen, "Flx1"), 1, 5);
        ClickCell(Grid(screen, "Flx1"), 5, 5);
        QVERIFY(dialogs.modals.isEmpty());
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")), QStringLiteral("0"));
    }

    void basketDeliveriesAndDeletions_data() { AddBackendRows(EnforcedRow::With); }
    void basketDeliveriesAndDeletions() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        ScriptedDialogs dialogs;
        // These are the pharmacy's two current lines of kDrug, from different warehouses: 3 units
        // at 20 with 12.5% off, and 1 unit at 10.25 with none, stamped an hour apart.
        InsertOrder(db, OrderRow{kDrug, 3, QStringLiteral("1001"), QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("0"), 20, 12.5, QStringLiteral("240501100000")});
        InsertOrder(db, OrderRow{kDrug, 1, QStringLiteral("1001"), QStringLiteral("2002"),
                                 QStringLiteral("مخزن الشفاء"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("0"), 10.25, 0, QStringLiteral("240501110000")});
        // The seventh field is the value column 9 shows: "0" on current lines and a number here.
        // That number puts this line among those in delivery, even though it carries a different
        // pharmacy name.
        InsertOrder(db, OrderRow{QStringLiteral("كونجستال"), 2, QStringLiteral("1001"),
                                 QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
                                 QStringLiteral("اسم قبل التعديل"), QStringLiteral("240501130000"),
                                 10, 0});
        // Pharmacy 1777's line is shown in neither list.
        InsertOrder(db, OrderRow{QStringLiteral("فولتارين"), 2, QStringLiteral("1777"),
                                 QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
                                 QStringLiteral("صيدلية النور"), QStringLiteral("240501130000")});
        DiscountSearch screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        FlexGrid& lines = Grid(screen, "XXX");
        auto* search = screen.findChild<QLineEdit*>(QStringLiteral("TextSearchDrugs"));

        // The basket, newest line on top, with line values and their total.
        QCOMPARE(lines.Rows(), 27);
        // The newest line is on top: the 11:00 line comes before the 10:00 one.
        QCOMPARE(
            GridColumn(lines, 4).mid(0, 3),
            (QStringList{QStringLiteral("مخزن الشفاء"), QStringLiteral("مخزن الامل"), QString()}));
        // 20 x 3 less 12.5% gives 52.5, and 10.25 x 1 shows as 10.2. The total 62.75 shows as
        // 62.7, and the saving is 20 x 3 x 12.5% = 7.5.
        QCOMPARE(lines.TextMatrix(2, 7), QStringLiteral("52.5"));
        QCOMPARE(lines.TextMatrix(1, 7), QStringLiteral("10.2"));
        QCOMPARE(lines.TextMatrix(1, 8), QStringLiteral("X"));
        QCOMPARE(lines.TextMatrix(1, 9), QStringLiteral("0"));
        QCOMPARE(Caption(screen, "LLLTOtal"), QStringLiteral("62.7"));
        QCOMPARE(Caption(screen, "LLLSaving"), QStringLiteral("7.5"));
        lines.setRow(1);
        lines.setCol(0);
        // Current lines keep the default colour.
        QVERIFY(!lines.CellForeColor().isValid());

        // The lines in delivery: the pharmacy's prepared lines by account number, in red.
        ClickNamed(screen, QStringLiteral("LLLWillArrive"));
        QCOMPARE(lines.TextMatrix(1, 0), QStringLiteral("كونجستال"));
        QCOMPARE(lines.TextMatrix(2, 0), QString());
        // Column 9 now shows the prepared line's account number.
        QCOMPARE(lines.TextMatrix(1, 9), QStringLiteral("240501130000"));
        lines.setRow(1);
        lines.setCol(4);
        QCOMPARE(lines.CellForeColor(), QColor(255, 0, 0));
        // The total is 10 x 2 with no discount, so the saving is 0.
        QCOMPARE(Caption(screen, "LLLTOtal"), QStringLiteral("20"));
        QCOMPARE(Caption(screen, "LLLSaving"), QStringLiteral("0"));
        QCOMPARE(Caption(screen, "LLLMSG"),
                 QStringLiteral("تم طباعة  الاصناف وجاري توريدها من المخزن"));
        // A prepared line is never deleted, but its first word goes to the search box.
        ClickCell(lines, 1, 8);
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(search->text(), QStringLiteral("كونجستال"));

        ClickNamed(screen, QStringLiteral("LLLCurOrder"));
        QCOMPARE(Caption(screen, "LLLMSG"),
                 QStringLiteral("يمكنك الاستمرار في اضافة الاصناف والتعديل في الاوردر"));
        // A click on a current line's name copies its first word into the search box without
        // asking anything.
        ClickCell(lines, 2, 0);
        QCOMPARE(search->text(), QStringLiteral("بانادول"));
        QVERIFY(dialogs.questions.isEmpty());
        // The first delete is answered No: the question names the drug and the line stays.
        dialogs.answerYesNo(false);
        ClickCell(lines, 2, 8);
        QCOMPARE(dialogs.questions,
                 QStringList{QStringLiteral("هل تود حذف الصنف الحالي\n") + kDrug});
        QCOMPARE(lines.TextMatrix(2, 0), kDrug);
        // The second click deletes kDrug's lines from both warehouses. That leaves only the two
        // rows the basket does not show.
        ClickCell(lines, 2, 8);
        // Both warehouses' lines of that drug are gone.
        QCOMPARE(lines.TextMatrix(1, 0), QString());
        QCOMPARE(Caption(screen, "LLLTOtal"), QStringLiteral("0"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")), QStringLiteral("2"));

        // Deleting the whole order empties the basket only.
        InsertOrder(db, OrderRow{QStringLiteral("بروفين"), 4});
        ClickNamed(screen, QStringLiteral("LLLCurOrder"));
        QCOMPARE(lines.TextMatrix(1, 0), QStringLiteral("بروفين"));
        // Delete-all asks first, then removes only the current basket. The prepared line and the
        // other pharmacy's line remain.
        screen.findChild<QAction*>(QStringLiteral("MnuDeleteAll"))->trigger();
        QCOMPARE(dialogs.questions.last(), QStringLiteral("هل تود حذف كل محتويات الطلبية"));
        QCOMPARE(lines.TextMatrix(1, 0), QString());
        QCOMPARE(db.column(QStringLiteral("SELECT drugname FROM duzozedobuy ORDER BY drugname")),
                 (QStringList{QStringLiteral("فولتارين"), QStringLiteral("كونجستال")}));
        QVERIFY(db.errors.isEmpty());
    }
};

RUKNA_TEST_MAIN(TestFormCompareDisc)
#include "test_form_compare_disc.moc"
