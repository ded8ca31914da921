/*
 * Qt Test cases that drive the offer screens (the price-list upload dialog, the offer editor, the
 * MyOffers list, and the stock status view with its charts) against a test database, and check
 * both the widgets and the rows stored in duzozedoopera. The helpers in the anonymous namespace
 * find child widgets by object name and read FlexGrid cells as text, so each test works only
 * through what the user sees. init logs in a warehouse and fixes the clock before every test, and
 * cleanup undoes the clock. Data functions give each test its backends or inputs. ScriptedDialogs
 * answers modal dialogs by object name, so a click that opens a dialog runs to its end inside the
 * test.
 */
#include "catalogue/drug_catalogue.h"
#include "catalogue/drug_picker.h"
#include "offers/form_my_order.h"
#include "offers/form_quanty_small.h"
#include "offers/form_upload.h"
#include "offers/offer_editor.h"
#include "offers_fixture.h"
#include "support/keyboard.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/clock.h"
#include "util/excel_export.h"
#include "util/flex_grid.h"
#include "util/number_text.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A failed open records a failure and returns from this helper only, so the calling test goes on
// and will then see the file as missing.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A price list of that many valid lines, drug names numbered from 1.
QByteArray PriceList(int lines) {
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i)
        bytes += QStringLiteral("دواء رقم %1;%2;10;50\r\n").arg(i).arg(i + 0.5).toUtf8();
    return bytes;
}

// Returns null when no button has that name. The callers dereference the result, so the window
// must have buttons CCC_1 to CCC_50.
QPushButton* Block(QWidget& window, int i) {
    return window.findChild<QPushButton*>(QStringLiteral("CCC_%1").arg(i));
}

// Per the upload tests, block i stands for lines (i-1)*100+1 to i*100. Block 3 is labelled 201 and
// block 50 is labelled 4901, so a 250-line file enables blocks 1, 2 and 3.
QList<int> EnabledBlocks(QWidget& window) {
    QList<int> enabled;
    for (int i = 1; i <= 50; ++i) {
        if (Block(window, i)->isEnabled())
            enabled.append(i);
    }
    return enabled;
}

// Looks the box up by object name only and returns null if it is missing, so a renamed box fails
// the test where it is used.
QLineEdit* Box(QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(QLatin1String(name));
}

// Dereferences the lookup, so every window passed in must hold a FlexGrid whose object name is
// "XXX".
FlexGrid& Grid(QWidget& window) {
    return *window.findChild<FlexGrid*>(QStringLiteral("XXX"));
}

// Reads every column of one row through TextMatrix, giving exactly the text the grid shows,
// headers included when row is 0.
QStringList GridRow(const FlexGrid& grid, int row) {
    QStringList cells;
    for (int col = 0; col < grid.Cols(); ++col)
        cells.append(grid.TextMatrix(row, col));
    return cells;
}

// The row is set before the Click signal is emitted, because the window's handler reads the
// current row. Emitting the signal directly skips mouse events, so the grid does not need to be
// shown.
void ClickRow(FlexGrid& grid, int row) {
    grid.setRow(row);
    emit grid.Click();
}

} // namespace

// Every private slot is a test case; Qt Test calls init before each one and cleanup after each
// one.
class TestOfferScreens : public QObject {
    Q_OBJECT
private slots:
    // The fixed clock makes clock-derived output repeatable, such as the 30 chart days counted
    // back from today and the first grid column after an edit.
    void init() {
        LogInWarehouse();
        SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); });
    }
    // Passes an empty function to remove the override set in init.
    void cleanup() { SetClock({}); }

    // ---- the price-list upload window

    void uploadButtonsFollowTheFile() {
        // The file is looked up in this empty temporary directory under the name 450.csv, so
        // without writing it the dialog sees no file at all.
        QTemporaryDir dir;
        {
            // Scoped so that this dialog is destroyed before the file is written. Block labels are
            // fixed even when every block is disabled.
            PriceListUploadDialog missing(nullptr, dir.path());
            QCOMPARE(missing.windowTitle(), QStringLiteral("رفع ملف اكسيل الي  البرنامج"));
            QCOMPARE(EnabledBlocks(missing), QList<int>{});
            QCOMPARE(Block(missing, 1)->text(), QStringLiteral("1"));
            QCOMPARE(Block(missing, 50)->text(), QStringLiteral("4901"));
        }
        WriteFile(dir.filePath(QStringLiteral("450.csv")), PriceList(250));
        PriceListUploadDialog window(nullptr, dir.path());
        QCOMPARE(EnabledBlocks(window), (QList<int>{1, 2, 3}));
        QCOMPARE(Block(window, 3)->text(), QStringLiteral("201"));
        // Before any click, the working notice is hidden and there is no result text.
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("PPPOrking"))->isVisible());
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("LabelResult"))->text().isEmpty());
    }

    // A file longer than the 5000 lines that can be uploaded: the result line says that
    // the rest was left out, at once and after every block.
    void linesBeyondTheLastBlockAreReportedLeftOut_data() { AddBackendRows(EnforcedRow::With); }
    void linesBeyondTheLastBlockAreReportedLeftOut() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        QTemporaryDir dir;
        // 5001 lines fill all 50 blocks (5000 lines) with one line to spare. That spare line sets
        // the left-out notice but never gets a block of its own.
        WriteFile(dir.filePath(QStringLiteral("450.csv")), PriceList(5001));
        PriceListUploadDialog window(nullptr, dir.path());
        QCOMPARE(EnabledBlocks(window).size(), 50);
        auto* result = window.findChild<QLabel*>(QStringLiteral("LabelResult"));
        const QString leftOut =
            QStringLiteral("الملف اطول من 5000 سطر: تم قراءة اول 5000 سطر فقط وترك الباقي");
        QCOMPARE(result->text(), leftOut);
        // After a block is sent, its own report comes first and the left-out line stays below it,
        // as the expected text shows.
        ClickNamed(window, QStringLiteral("CCC_50"));
        QCOMPARE(result->text(),
                 QStringLiteral("السطور 4901 الى 5000: تم رفع 100 صنف\n") + leftOut);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE drugname=?"),
                          {QStringLiteral("دواء رقم 5001")}),
                 QStringLiteral("0"));
        QVERIFY(db.errors.isEmpty());
    }

    void uploadSendsEachBlockOnce_data() { AddBackendRows(EnforcedRow::With); }
    void uploadSendsEachBlockOnce() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        QTemporaryDir dir;
        QByteArray file = PriceList(150);
        file += "XYZ-Drug 10mg;12;5;100\r\n";
        WriteFile(dir.filePath(QStringLiteral("450.csv")), file);
        PriceListUploadDialog window(nullptr, dir.path());
        // Blocks may be sent out of order: block 2 goes first and leaves only block 1 enabled.
        ClickNamed(window, QStringLiteral("CCC_2"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("50"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("LabelResult"))->text(),
                 QStringLiteral(
                     "السطور 101 الى 200: تم رفع 50 صنف، وتم تخطي 1 سطر (اسم اقصر من 8 حروف 1)"));
        QCOMPARE(EnabledBlocks(window), QList<int>{1});
        ClickNamed(window, QStringLiteral("CCC_2")); // disabled: sends nothing again
        ClickNamed(window, QStringLiteral("CCC_1"));
        QCOMPARE(EnabledBlocks(window), QList<int>{});
        // 100 rows from block 1 plus 50 from block 2 give 150. The second click on disabled block
        // 2 added nothing.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE storeid=?"),
                          {kOwnStore}),
                 QStringLiteral("150"));
        QCOMPARE(db.value(QStringLiteral("SELECT price FROM duzozedoopera WHERE drugname=?"),
                          {QStringLiteral("دواء رقم 150")}),
                 QStringLiteral("150.5"));
        QVERIFY(db.errors.isEmpty());
    }

    void emptyFileEnablesTheFirstBlockOnly_data() { AddBackendRows(EnforcedRow::With); }
    void emptyFileEnablesTheFirstBlockOnly() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        QTemporaryDir dir;
        // An empty file still counts as one block, so block 1 is enabled and sending it writes
        // nothing.
        WriteFile(dir.filePath(QStringLiteral("450.csv")), QByteArray());
        PriceListUploadDialog window(nullptr, dir.path());
        QCOMPARE(EnabledBlocks(window), QList<int>{1});
        ClickNamed(window, QStringLiteral("CCC_1"));
        QCOMPARE(EnabledBlocks(window), QList<int>{});
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("0"));
    }

    // The table re-created with a check is the database owner's, not the marketplace's.
    void workingNoticeShowsWhileBlockIsSent_data() { AddBackendRows(); }
    void workingNoticeShowsWhileBlockIsSent() {
        RUKNA_TEST_DATABASE(db);
        // The table refuses prices of 101 and above, so block 1 (prices up to 100.5) is written
        // and block 2 (101.5 to 120.5) fails.
        RefusePricesFrom(db, 101);
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("450.csv")), PriceList(120)); // prices up to 120.5
        PriceListUploadDialog window(nullptr, dir.path());
        // Shown so that isVisible on the working notice reflects its own state and is not false
        // only because its parent is hidden.
        window.show();
        QWidget* working = window.findChild<QWidget*>(QStringLiteral("PPPOrking"));
        QList<bool> shownAtFailure;
        // The sink records, at each database error, whether the notice was visible. One entry
        // equal to true means exactly one error, raised while the block was being sent.
        DbConnection().setErrorSink(
            [&](const QString&) { shownAtFailure.append(working->isVisible()); });
        ClickNamed(window, QStringLiteral("CCC_1")); // all below 101: written
        ClickNamed(window, QStringLiteral("CCC_2")); // 101.5 and up: refused as a whole
        QCOMPARE(shownAtFailure, QList<bool>{true});
        QVERIFY(!working->isVisible());
        // Exactly block 1's 100 rows are stored: block 2 is refused as a whole, with no part of it
        // written.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("100"));
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("LabelResult"))
                    ->text()
                    .startsWith(QStringLiteral("السطور 101 الى 200: لم يتم رفع")));
    }

    void badFilesNeitherCrashNorHalfWrite_data() {
        QTest::addColumn<QByteArray>("bytes");
        // A fixed seed keeps the random 256 KB file the same on every run. The other rows are a
        // line longer than a megabyte, 100000 valid lines and invalid UTF-8 bytes.
        QByteArray binary(256 * 1024, '\0');
        QRandomGenerator random(42);
        for (char& byte : binary)
            byte = static_cast<char>(random.bounded(256));
        QTest::newRow("binary") << binary;
        QTest::newRow("a line of a megabyte")
            << QByteArray("Amoxil syrup;") + QByteArray(1024 * 1024, '7') + QByteArray(";5;10\n") +
                   QByteArray(1024 * 1024, 'x') + QByteArray(";5;5;10\n");
        QTest::newRow("100,000 lines") << PriceList(100000);
        QTest::newRow("invalid bytes")
            << QByteArray("\xff\xfe\x80\x81 drug name;12;5;10\n\xc3\x28;1;1;1\n");
    }
    void badFilesNeitherCrashNorHalfWrite() {
        QFETCH(QByteArray, bytes);
        // Uses the sqlite backend alone, without the backend rows of the other upload tests.
        TestDatabase db(QStringLiteral("sqlite"));
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("450.csv")), bytes);
        PriceListUploadDialog window(nullptr, dir.path());
        // Whatever the bytes, the dialog must enable at least one block, and sending each enabled
        // block must then disable all of them without a database error.
        const QList<int> enabled = EnabledBlocks(window);
        QVERIFY(!enabled.isEmpty());
        for (int block : enabled)
            ClickNamed(window, QStringLiteral("CCC_%1").arg(block));
        QCOMPARE(EnabledBlocks(window), QList<int>{});
        QVERIFY(db.errors.isEmpty());
        // With 50 blocks of at most 100 lines, no file can store more than 5000 rows, even the one
        // with 100000 lines.
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")).toInt() <= 5000);
    }

    // ---- the offer editor

    void editorChecks_data() {
        // Each row gives the four texts typed into the editor and the single stored row expected,
        // as name|price|discount|quantity, or empty when nothing may be saved and the editor must
        // be rejected.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("published"); // "name|price|discount|quantity", or empty
        // "abcd" is refused while "ab   " is accepted and stored as "ab", so in these rows the
        // length rule counts the blanks that are trimmed before storing.
        QTest::newRow("four characters") << QStringLiteral("abcd") << QStringLiteral("10")
                                         << QStringLiteral("5") << QStringLiteral("3") << QString();
        QTest::newRow("five with blanks, trimmed")
            << QStringLiteral("ab   ") << QStringLiteral("10") << QStringLiteral("5")
            << QStringLiteral("3") << QStringLiteral("ab|10|5|3");
        QTest::newRow("price below 1") << QStringLiteral("بانادول") << QStringLiteral("0.5")
                                       << QStringLiteral("5") << QStringLiteral("3") << QString();
        QTest::newRow("discount 0") << QStringLiteral("بانادول") << QStringLiteral("10")
                                    << QStringLiteral("0") << QStringLiteral("3") << QString();
        // A missing or negative quantity is stored as 1 rather than refused.
        QTest::newRow("quantity missing")
            << QStringLiteral("بانادول") << QStringLiteral("10") << QStringLiteral("5") << QString()
            << QStringLiteral("بانادول|10|5|1");
        QTest::newRow("negative quantity")
            << QStringLiteral("بانادول") << QStringLiteral("10") << QStringLiteral("5")
            << QStringLiteral("-4") << QStringLiteral("بانادول|10|5|1");
        QTest::newRow("decimals") << QStringLiteral("بانادول") << QStringLiteral("30.75")
                                  << QStringLiteral("12.5") << QStringLiteral("7")
                                  << QStringLiteral("بانادول|30.75|12.5|7");
        // Eight zero-width spaces are refused although the text has eight characters. The override
        // and tab in the next row are removed from the stored name.
        QTest::newRow("name of zero-width spaces")
            << QString(8, QChar(0x200B)) << QStringLiteral("10") << QStringLiteral("5")
            << QStringLiteral("3") << QString();
        QTest::newRow("name with an override inside")
            << QStringLiteral("بانا\u202Eدول\t") << QStringLiteral("10") << QStringLiteral("5")
            << QStringLiteral("3") << QStringLiteral("بانادول|10|5|3");
        // Discounts below 100, prices up to 100000 and quantities up to a million.
        const struct {
            const char* name;
            const char* price;
            const char* discount;
            const char* quantity;
            bool published;
        } ranges[] = {
            {"discount 99.99", "10", "99.99", "3", true},
            {"discount 100", "10", "100", "3", false},
            {"discount 1000", "10", "1000", "3", false},
            {"price 100000", "100000", "5", "3", true},
            {"price above 100000", "100000.5", "5", "3", false},
            {"quantity a million", "10", "5", "1000000", true},
            {"quantity above a million", "10", "5", "1000001", false},
        };
        // For example, "price 100000" expects the row "بانادول|100000|5|3", while "price above
        // 100000" expects an empty result.
        for (const auto& r : ranges) {
            const QString price = QLatin1String(r.price);
            const QString discount = QLatin1String(r.discount);
            const QString quantity = QLatin1String(r.quantity);
            QTest::newRow(r.name)
                << QStringLiteral("بانادول") << price << discount << quantity
                << (r.published
                        ? QStringList{QStringLiteral("بانادول"), price, discount, quantity}.join(
                              QLatin1Char('|'))
                        : QString());
        }
    }
    void editorChecks() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, quantity);
        QFETCH(QString, published);
        // OfferEditor opened with no arguments starts with an empty, enabled name box.
        TestDatabase db(QStringLiteral("sqlite"));
        OfferEditor editor;
        QCOMPARE(editor.windowTitle(), QStringLiteral("تحديث خصم الدواء"));
        QVERIFY(Box(editor, "TextDrugName")->isEnabled());
        Box(editor, "TextDrugName")->setText(name);
        Box(editor, "TextPrice")->setText(price);
        Box(editor, "TextDisk")->setText(discount);
        Box(editor, "TextMin")->setText(quantity);
        // The dialog result is compared as well, so an accepted editor must store exactly one row
        // and a refused one none.
        ClickNamed(editor, QStringLiteral("CccOk"));
        // Rows has to produce each stored row in the same pipe-joined form as the published column
        // for this comparison to hold.
        const QStringList rows =
            Rows(QStringLiteral("SELECT drugname, price, diskout, quant FROM duzozedoopera"));
        QCOMPARE(rows, published.isEmpty() ? QStringList{} : QStringList{published});
        QCOMPARE(editor.result(),
                 published.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        // After a save with no quantity typed, the box itself shows the 1 that was stored.
        if (quantity.isEmpty() && !published.isEmpty())
            QCOMPARE(Box(editor, "TextMin")->text(), QStringLiteral("1"));
    }

    void editorStartsFromTheGivenDrug() {
        // Opening with a drug locks its name and fills in the price from the float argument, shown
        // as 6.75. Discount and quantity are left for the user.
        OfferEditor editor(nullptr, QStringLiteral("دولفين 12.5مجم لبوس"), 6.75f);
        QCOMPARE(Box(editor, "TextDrugName")->text(), QStringLiteral("دولفين 12.5مجم لبوس"));
        QVERIFY(!Box(editor, "TextDrugName")->isEnabled());
        QCOMPARE(Box(editor, "TextPrice")->text(), QStringLiteral("6.75"));
        QVERIFY(Box(editor, "TextDisk")->text().isEmpty());
        QVERIFY(Box(editor, "TextMin")->text().isEmpty());
    }

    void editorRefusesNameLongerThanColumn() {
        TestDatabase db(QStringLiteral("sqlite"));
        ScriptedDialogs dialogs;
        // This name is longer than the stored column allows, so the editor leaves the box open for
        // shortening instead of locking it like other given names.
        OfferEditor editor(nullptr, QStringLiteral("سيبروفلوكساسين الاوروبية 500مجم اقراص"), 30);
        QVERIFY(Box(editor, "TextDrugName")->isEnabled()); // open, so that it can be shortened
        Box(editor, "TextDisk")->setText(QStringLiteral("10"));
        ClickNamed(editor, QStringLiteral("CccOk"));
        // The editor reports the problem in one message and stores nothing, so the check happens
        // before any write and raises no database error.
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("0"));
        QVERIFY(db.errors.isEmpty());
    }

    void editorEnterMovesTheFocus() {
        TestDatabase db(QStringLiteral("sqlite"));
        OfferEditor editor;
        editor.show();
        // Focus can be tested only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // The editor opens with focus on the discount box, and Tab then moves to the name box,
        // where the Return chain starts.
        QVERIFY(Box(editor, "TextDisk")->hasFocus());
        QTest::keyClick(Box(editor, "TextDisk"), Qt::Key_Tab);
        QVERIFY(Box(editor, "TextDrugName")->hasFocus());
        const char* order[] = {"TextDrugName", "TextPrice", "TextDisk", "TextMin"};
        const QStringList values{QStringLiteral("بانادول اكسترا"), QStringLiteral("30"),
                                 QStringLiteral("10"), QStringLiteral("5")};
        // Return moves focus from name to price, discount and quantity in turn, and the last
        // Return lands on the OK button.
        for (int i = 0; i < 4; ++i) {
            QLineEdit* box = Box(editor, order[i]);
            QVERIFY2(box->hasFocus(), order[i]);
            box->setText(values.at(i));
            QTest::keyClick(box, Qt::Key_Return);
        }
        QVERIFY(editor.findChild<QPushButton*>(QStringLiteral("CccOk"))->hasFocus());
        // Focus reaching OK does not press it, so the dialog stays open and no row is written.
        QVERIFY(editor.isVisible()); // Enter in the last box does not save
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("0"));
    }

    // ---- my offers

    // Single-precision values show with the digits they were given in the offer list, the
    // stock window, the editor and an export of the list, and opening the offer and saving
    // it with only the discount changed leaves the stored price as it was.
    void singlePrecisionValuesKeepTheirDigits_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("text");
        // One row per backend and value; 0.1 and 1234.56 are among the values whose
        // single-precision form differs from the typed decimal.
        for (const QString& backend : TestBackends(EnforcedRow::With)) {
            for (const char* text : {"12.3", "4.6", "0.1", "99.99", "1234.56", "1000000"})
                QTest::addRow("%s: %s", qPrintable(backend), text)
                    << backend << QString::fromLatin1(text);
        }
    }
    void singlePrecisionValuesKeepTheirDigits() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        QFETCH(QString, text);
        ScriptedDialogs dialogs;
        // Reads the raw stored price as a double, or -1 when there is no row. Comparing it before
        // and after the edit shows that a save changing only the discount rewrites the price
        // unchanged.
        const auto storedPrice = [] {
            QSqlQuery query(DbConnection().database());
            return query.exec(QStringLiteral("SELECT price FROM duzozedoopera")) && query.next()
                       ? query.value(0).toDouble()
                       : -1.0;
        };
        InsertOffer(db, kOwnStore, QStringLiteral("بانادول اكسترا"), ReadNumber(text),
                    ReadNumber(text));
        const double before = storedPrice();
        QVERIFY(before > 0);

        MyOffers window;
        // Grid column 3 holds the price and must show exactly the digits given.
        QCOMPARE(Grid(window).TextMatrix(1, 3), text);
        QTemporaryDir folder;
        // An xlsx file is a zip archive, so the sheet XML is read with the unzip tool, which must
        // be on the path. Grid row 1, column 3 becomes sheet cell D2, because row 1 of the sheet
        // holds the headers.
        QVERIFY(ExportGridToExcel(Grid(window), QStringLiteral("offers"), folder.path()));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), folder.filePath(QStringLiteral("offers.xlsx")),
                     QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(unzip.waitForFinished(60000));
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        const QRegularExpression priceCell(QStringLiteral("<c r=\"D2\"[^>]*><v>([^<]*)</v>"));
        const QRegularExpressionMatch cell = priceCell.match(sheet);
        QVERIFY2(cell.hasMatch(), qPrintable(sheet.left(2000)));
        QCOMPARE(cell.captured(1).toDouble(), ReadNumber(text));

        // The editor opened by Command4 must show the price with the same digits. Only the
        // discount is changed to 7 before OK.
        dialogs.onModal(QStringLiteral("FFFQMO"), [&text](QDialog& editor) {
            QCOMPARE(Box(editor, "TextPrice")->text(), text);
            Box(editor, "TextDisk")->setText(QStringLiteral("7"));
            ClickNamed(editor, QStringLiteral("CccOk"));
        });
        ClickRow(Grid(window), 1);
        ClickNamed(window, QStringLiteral("Command4"));
        // Exactly one modal, the editor, is opened by the edit command.
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFQMO")});
        QCOMPARE(storedPrice(), before);
        QCOMPARE(Grid(window).TextMatrix(1, 3), text);
        // A price the editor refuses (below 1, above 100000) is not saved; every other
        // one is, at discount 7.
        const bool saved = ReadNumber(text) >= 1 && ReadNumber(text) <= 100000;
        // Column 2 holds the discount: 7 after a save, or the inserted 5 when the editor refused
        // the price.
        QCOMPARE(Grid(window).TextMatrix(1, 2), saved ? QStringLiteral("7") : QStringLiteral("5"));

        // Quantity is set to the same number so the stock window's column 1 can be checked with
        // the same text.
        db.exec(QStringLiteral("UPDATE duzozedoopera SET quant = ?"), {ReadNumber(text)});
        StockStatusView stock;
        QCOMPARE(Grid(stock).TextMatrix(1, 1), text);
        QVERIFY(db.errors.isEmpty());
    }

    void myOffersListAndPanel_data() { AddBackendRows(EnforcedRow::With); }
    void myOffersListAndPanel() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        {
            // Even with no offers, the grid has 20 rows and 5 columns. Clicking an empty row keeps
            // the panel hidden.
            MyOffers empty;
            QCOMPARE(Grid(empty).Rows(), 20);
            QCOMPARE(Grid(empty).Cols(), 5);
            ClickRow(Grid(empty), 3);
            QVERIFY(empty.findChild<QWidget*>(QStringLiteral("PPPRCLICK"))->isHidden());
        }
        InsertOffer(db, kOwnStore, QStringLiteral("بانادول اكسترا"), 30.75, 9);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء بلا سعر"), 0, 9);
        // This offer belongs to another store and must not be listed.
        InsertOffer(db, kOtherStore, QStringLiteral("كونجستال اقراص"), 14, 2);
        MyOffers window;
        FlexGrid& grid = Grid(window);
        QCOMPARE(grid.Rows(), 20);
        // The listing order of the two own offers is not fixed, so the names are sorted before
        // comparing, and the priced row is found by name.
        QStringList names{grid.TextMatrix(1, 4), grid.TextMatrix(2, 4)};
        names.sort();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("بانادول اكسترا"), QStringLiteral("دواء بلا سعر")}));
        QVERIFY(grid.TextMatrix(3, 4).isEmpty());
        const int priced = grid.TextMatrix(1, 4) == QStringLiteral("بانادول اكسترا") ? 1 : 2;
        QCOMPARE(GridRow(grid, priced),
                 (QStringList{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("5"),
                              QStringLiteral("30.75"), QStringLiteral("بانادول اكسترا")}));

        QWidget* panel = window.findChild<QWidget*>(QStringLiteral("PPPRCLICK"));
        // With rows 1 and 2 in use, 3 - priced gives the other one: if priced is 1, this clicks
        // row 2, the offer with price 0, whose click does not open the panel.
        ClickRow(grid, 3 - priced); // the offer without a price
        QVERIFY(panel->isHidden());
        ClickRow(grid, priced);
        QVERIFY(!panel->isHidden());
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("CMDDRUGNAME"))->text(),
                 QStringLiteral("بانادول اكسترا"));
        // Command5 closes the panel that the priced row opened.
        ClickNamed(window, QStringLiteral("Command5"));
        QVERIFY(panel->isHidden());
    }

    void myOffersDelete_data() { AddBackendRows(EnforcedRow::With); }
    void myOffersDelete() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        InsertOffer(db, kOwnStore, QStringLiteral("بانادول اكسترا"), 30.75, 9);
        // Same name, other store: the delete must remove only the own store's row.
        InsertOffer(db, kOtherStore, QStringLiteral("بانادول اكسترا"), 14, 2);
        MyOffers window;
        ClickRow(Grid(window), 1);
        // After the delete, the row is cleared and the window is enabled again with its panel
        // hidden.
        ClickNamed(window, QStringLiteral("Command3"));
        QVERIFY(Grid(window).TextMatrix(1, 4).isEmpty());
        QVERIFY(window.isEnabled());
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("PPPRCLICK"))->isHidden());
        QCOMPARE(Rows(QStringLiteral("SELECT storeid FROM duzozedoopera")),
                 QStringList{kOtherStore});

        // A failed delete is reported and leaves the window usable.
        InsertOffer(db, kOwnStore, QStringLiteral("بانادول اكسترا"), 30.75, 9);
        // Reloads the list so that row 1 shows the re-inserted offer before its table is dropped.
        window.ShowMyOffers();
        ClickRow(Grid(window), 1);
        db.exec(QStringLiteral("DROP TABLE duzozedoopera"));
        // The delete now fails on the missing table. The error is reported through the database
        // errors and the window stays usable.
        ClickNamed(window, QStringLiteral("Command3"));
        QVERIFY(!db.errors.isEmpty());
        QVERIFY(window.isEnabled());
    }

    void myOffersEditAndAdd_data() { AddBackendRows(EnforcedRow::With); }
    void myOffersEditAndAdd() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        // The catalogue must be loaded before the picker can search it in the add step below.
        QVERIFY(LoadDrugCatalogue());
        ScriptedDialogs dialogs;
        InsertOffer(db, kOwnStore, QStringLiteral("بانادول اكسترا"), 30.75, 9);
        MyOffers window;

        // Editing an existing offer locks its name, brings its price and leaves the discount
        // empty.
        dialogs.onModal(QStringLiteral("FFFQMO"), [](QDialog& editor) {
            QVERIFY(!Box(editor, "TextDrugName")->isEnabled());
            QCOMPARE(Box(editor, "TextPrice")->text(), QStringLiteral("30.75"));
            QVERIFY(Box(editor, "TextDisk")->text().isEmpty());
            Box(editor, "TextDisk")->setText(QStringLiteral("12"));
            Box(editor, "TextMin")->setText(QStringLiteral("40"));
            ClickNamed(editor, QStringLiteral("CccOk"));
        });
        ClickRow(Grid(window), 1);
        ClickNamed(window, QStringLiteral("Command4"));
        // After the save, column 2 holds the new discount 12 and column 0 a value built from the
        // clock fixed in init, in place of the 1 that uploads get.
        QCOMPARE(GridRow(Grid(window), 1),
                 (QStringList{QStringLiteral("240315"), QStringLiteral("1"), QStringLiteral("12"),
                              QStringLiteral("30.75"), QStringLiteral("بانادول اكسترا")}));

        // Add: the picked name comes with its catalogue price (slot 14, never 588).
        dialogs.onModal(QStringLiteral("FFFDS"), [](QDialog& picker) {
            // Typing part of a name filters the picker's list. Return on its first row picks that
            // drug and hands it to the editor.
            picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"))
                ->setText(QStringLiteral("سيفو"));
            auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
        });
        dialogs.onModal(QStringLiteral("FFFQMO"), [](QDialog& editor) {
            QCOMPARE(Box(editor, "TextDrugName")->text(), QStringLiteral("سيفوتاكس 1جم فيال"));
            QCOMPARE(Box(editor, "TextPrice")->text(), QStringLiteral("22.5"));
            Box(editor, "TextDisk")->setText(QStringLiteral("8"));
            ClickNamed(editor, QStringLiteral("CccOk"));
        });
        ClickNamed(window, QStringLiteral("Command6"));
        QCOMPARE(db.value(QStringLiteral("SELECT price FROM duzozedoopera WHERE drugname=?"),
                          {QStringLiteral("سيفوتاكس 1جم فيال")}),
                 QStringLiteral("22.5"));

        // Closing the picker opens no editor, although an earlier pick set the index.
        dialogs.onModal(QStringLiteral("FFFDS"), [](QDialog& picker) { picker.reject(); });
        dialogs.modals.clear();
        ClickNamed(window, QStringLiteral("Command6"));
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFDS")});
        // Dismissing resets the picked index to 0, which is why no editor opens with the earlier
        // pick.
        QCOMPARE(PickedDrugIndex, qint16(0));
    }

    void myOffersUploadListsTheNewOffers_data() { AddBackendRows(EnforcedRow::With); }
    void myOffersUploadListsTheNewOffers() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("450.csv")), PriceList(3));
        // MyOffers gets the directory holding 450.csv to pass on to the upload window it opens.
        MyOffers window(nullptr, dir.path());
        dialogs.onModal(QStringLiteral("FormUpload"),
                        [](QDialog& upload) { ClickNamed(upload, QStringLiteral("CCC_1")); });
        ClickNamed(window, QStringLiteral("Command1"));
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FormUpload")});
        // Once the upload window closes, the list is refreshed with exactly the three new offers.
        // A 1 in column 0 marks an upload, and row 4 stays empty.
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(Grid(window).TextMatrix(row, 0), QStringLiteral("1")); // uploaded: date 1
        QVERIFY(Grid(window).TextMatrix(4, 0).isEmpty());
    }

    // ---- stock status

    void stockStatusSortsAndSetsQuantity_data() { AddBackendRows(EnforcedRow::With); }
    void stockStatusSortsAndSetsQuantity() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        ScriptedDialogs dialogs;
        // Each name describes its reserved-to-stock ratio: ordered 10 of 40 is 25%, 2 of 3 is 66%,
        // 15 of 10 is 150%, and nothing ordered of 5 is 0%.
        InsertOffer(db, kOwnStore, QStringLiteral("دواء الربع"), 10, 40);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء الثلثين"), 10, 3);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء زائد"), 10, 10);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء بلا طلب"), 10, 5);
        // Orders are written straight into duzozedobuy; their quantity is what the window shows as
        // reserved.
        const QString order =
            QStringLiteral("INSERT INTO duzozedobuy (storeidm, drugname, quant) VALUES (?, ?, ?)");
        db.exec(order, {kOwnStore, QStringLiteral("دواء الربع"), 10});
        db.exec(order, {kOwnStore, QStringLiteral("دواء الثلثين"), 2});
        db.exec(order, {kOwnStore, QStringLiteral("دواء زائد"), 15});

        StockStatusView window;
        QCOMPARE(window.windowTitle(), QStringLiteral("حالة الارصدة"));
        FlexGrid& grid = Grid(window);
        QCOMPARE(GridRow(grid, 0),
                 (QStringList{QStringLiteral("الصنف"), QStringLiteral("الرصيد"),
                              QStringLiteral("المحجوز"), QStringLiteral("النسبة")}));
        QCOMPARE(grid.Rows(), 20);
        // Rows are sorted by that ratio, highest first. 2 of 3 shows as 66%, not 67%, so the
        // percentage is cut down and not rounded.
        QCOMPARE(GridRow(grid, 1), (QStringList{QStringLiteral("دواء زائد"), QStringLiteral("10"),
                                                QStringLiteral("15"), QStringLiteral("150%")}));
        QCOMPARE(GridRow(grid, 2).last(), QStringLiteral("66%"));
        QCOMPARE(GridRow(grid, 3).last(), QStringLiteral("25%"));
        // A drug with no orders has an empty reserved cell but a 0% ratio.
        QCOMPARE(GridRow(grid, 4), (QStringList{QStringLiteral("دواء بلا طلب"), QStringLiteral("5"),
                                                QString(), QStringLiteral("0%")}));

        // Cancel, 0, more than a million, and a dialog closed from its frame after an
        // earlier answer change nothing.
        dialogs.cancelInput();
        ClickRow(grid, 1);
        dialogs.answerInput(QStringLiteral("0"));
        ClickRow(grid, 1);
        dialogs.answerInput(QStringLiteral("1000001"));
        ClickRow(grid, 1);
        // Cancel, 0 and 1000001 all leave the stock at 10.
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("10"));
        dialogs.answerInput(QStringLiteral("12.5"));
        ClickRow(grid, 1);
        QCOMPARE(db.value(QStringLiteral("SELECT quant FROM duzozedoopera WHERE drugname=?"),
                          {QStringLiteral("دواء زائد")}),
                 QStringLiteral("12.5"));
        // A decimal quantity is accepted and the ratio is recomputed: 15 of 12.5 gives 120%.
        QCOMPARE(GridRow(grid, 1).mid(1), (QStringList{QStringLiteral("12.5"), QStringLiteral("15"),
                                                       QStringLiteral("120%")}));
        // A dialog closed from its frame must not reuse the 12.5 answered before, so row 2 keeps
        // its stock of 3.
        dialogs.closeInput();
        ClickRow(grid, 2);
        QCOMPARE(db.value(QStringLiteral("SELECT quant FROM duzozedoopera WHERE drugname=?"),
                          {QStringLiteral("دواء الثلثين")}),
                 QStringLiteral("3"));
        QVERIFY(db.errors.isEmpty());
    }

    // Beside the list, the warehouse's days (today at the left end, days without
    // orders at 0, each day labelled once) and its most-ordered drugs (the most at the top).
    void stockStatusChartsTheRecentOrders_data() { AddBackendRows(EnforcedRow::With); }
    void stockStatusChartsTheRecentOrders() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(OwnWarehouse());
        AddRecentOrders(db);
        StockStatusView window;
        // Reads the first bar set of a chart's first series as "category value" strings.
        // Horizontal bars put their categories on the vertical axis, other bar series on the
        // horizontal one.
        const auto bars = [&window](const char* name) {
            QChart* chart = window.findChild<QChartView*>(QString::fromLatin1(name))->chart();
            const auto* series = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
            const auto* axis = qobject_cast<QBarCategoryAxis*>(
                chart
                    ->axes(series->type() == QAbstractSeries::SeriesTypeHorizontalBar
                               ? Qt::Vertical
                               : Qt::Horizontal)
                    .value(0));
            QStringList shown;
            for (int i = 0; i < series->barSets().value(0)->count(); ++i)
                shown.append(axis->at(i) + QLatin1Char(' ') +
                             QString::number(series->barSets().value(0)->at(i)));
            return shown;
        };
        const QStringList days = bars("OrdersPerDayChart");
        // Entry i is the day i days before today, so there are 30 entries from today back. Entry
        // 14 is the 1st, labelled with its month, and entry 15 is the previous month's last day,
        // 29.
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.first(), QStringLiteral("15 3"));
        QCOMPARE(days.at(1), QStringLiteral("14 0"));
        QCOMPARE(days.at(14), QStringLiteral("1/3 10"));
        QCOMPARE(days.at(15), QStringLiteral("29 2"));
        // 15 February, the first day, shares its number with today.
        QCOMPARE(days.last(), QStringLiteral("15/2 1"));
        const QStringList drugs = bars("TopDrugsChart");
        // Ten drugs are listed in ascending order of count, so the most-ordered drug is the last
        // entry. Alpha and Delta share the top count of 8.
        QCOMPARE(drugs.size(), 10);
        QCOMPARE(drugs.last(), QStringLiteral("Alpha 8"));
        QCOMPARE(drugs.at(8), QStringLiteral("Delta 8"));
        QCOMPARE(drugs.first(), QStringLiteral("E06 1"));
        QVERIFY(db.errors.isEmpty());
    }

    // Enter on a row opens the quantity box, which waits for the quantity even while the
    // Enter that opened it is held down.
    void stockStatusFromTheKeyboard_data() {
        QTest::addColumn<int>("repeats");
        // The held row sends 12 auto-repeats of Return before the release.
        QTest::newRow("typed") << 0;
        QTest::newRow("held") << 12;
    }
    void stockStatusFromTheKeyboard() {
        QFETCH(int, repeats);
        TestDatabase db(QStringLiteral("sqlite"));
        ScriptedDialogs dialogs;
        InsertOffer(db, kOwnStore, QStringLiteral("دواء زائد"), 10, 10);
        StockStatusView window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        FlexGrid& grid = Grid(window);
        // Keys go to the grid with its first cell current, so Return acts on the first row.
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(0, 0));
        // Queues the text 7 for the input box, along with the given number of Return repeats.
        dialogs.typeInput(QStringLiteral("7"), repeats);
        PressKey(Qt::Key_Return); // its repeats and release reach the box it opened
        // Only the quantity box opens: the repeated Returns are taken by that box and open no
        // second dialog, and the 7 is stored.
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFIB")});
        QCOMPARE(db.value(QStringLiteral("SELECT quant FROM duzozedoopera")), QStringLiteral("7"));
    }
};

// The class is declared in this source file, so its moc output is included at the end.
RUKNA_TEST_MAIN(TestOfferScreens)
#include "test_offer_screens.moc"
