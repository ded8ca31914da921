/*
 * Drives the trading windows with every hostile text and uses database snapshots to check that
 * each action writes only the rows it should. The windows are the offer editor, the price-list
 * upload, the stock status, the discount search with ordering, and the surplus posting and board.
 * Each test logs an account in with LogIn and inserts rows of another store beside its own. Around
 * each click it passes the snapshots to HOSTILE_EXPECT, with an Expected built by Published,
 * UpdateAll or DeleteAll. Rows in the FlexGrid windows are located with FindRow and chosen with
 * ClickRow before the command or answer that acts on them. init fixes the clock and the board
 * code, and cleanup restores the clock.
 */
#include "data/field_text.h"
#include "hostile_tables.h"
#include "offers/form_quanty_small.h"
#include "offers/form_upload.h"
#include "offers/offer_editor.h"
#include "offers/price_list.h"
#include "purchasing/form_compare_disc.h"
#include "session/current_account.h"
#include "session/settings.h"
#include "support/database_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "surplus/form_rawakid_add.h"
#include "surplus/form_rwakid_me.h"
#include "util/clock.h"
#include "util/flex_grid.h"
#include "util/input_dialog.h"
#include "util/member_text.h"
#include "util/number_text.h"
#include "util/text_files.h"
#include "util/trade_limits.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

using hostile::Box;
using hostile::Expected;
using hostile::HostileText;
using hostile::Matching;
using hostile::NumberCell;
using hostile::Row;
using hostile::Snapshot;
using hostile::Texts;
using hostile::Visible;

namespace {

// Trade tables for offers, basket orders and surplus postings; the expectations name one of them
// for every row they expect to change.
const QString kOffers = QStringLiteral("duzozedoopera");
const QString kOrders = QStringLiteral("duzozedobuy");
const QString kSurplus = QStringLiteral("duzozedorawakid");
const QString kCairo = QStringLiteral("القاهرة");
const QString kAlexandria = QStringLiteral("الاسكندرية");
// Store ids: two warehouses, a pharmacy that searches and orders, and a member who posts surplus.
const QString kWarehouse = QStringLiteral("2001");
const QString kOtherWarehouse = QStringLiteral("2002");
const QString kPharmacy = QStringLiteral("1001");
const QString kMember = QStringLiteral("1002");
// Board code installed by init; only the final operator step in the surplus test answers with it.
const QString kBoardCode = QStringLiteral("4321");

// The account logged in, and on a server-enforced marketplace its own login.
void LogIn(TestDatabase& db, const QString& storeid, const QString& name, int type,
           const QString& governorate) {
    // Blanking first clears every field of an earlier account. Store id, name, type, governorate
    // and a fixed markaz are then set before db.logInAs receives ActingAccount().
    CurrentAccount.blank();
    CurrentAccount.storeid = storeid;
    CurrentAccount.storename = name;
    CurrentAccount.storetype = static_cast<qint16>(type);
    CurrentAccount.mohafaza = governorate;
    CurrentAccount.markaz = QStringLiteral("مدينة نصر");
    db.logInAs(ActingAccount());
}

void LogInWarehouse(TestDatabase& db) {
    LogIn(db, kWarehouse, QStringLiteral("مخزن الامل"), 2, kCairo);
}
void LogInPharmacy(TestDatabase& db) {
    LogIn(db, kPharmacy, QStringLiteral("صيدلية النور"), 1, kCairo);
}

// The hostile texts that a row written by another client may hold as a drug name.
QStringList StorableNames(int width) {
    // Cleaned texts that are non-empty, fit the width and hold no NUL character; the tests insert
    // these directly as rows of another store or as the store's own rows.
    QStringList names;
    for (const auto& [name, text] : Texts()) {
        const QString clean = CleanText(text);
        if (!clean.isEmpty() && clean.size() <= width && !clean.contains(QChar(0)))
            names << clean;
    }
    return names;
}

void InsertOffer(TestDatabase& db, const QString& storeid, const QString& drug,
                 const QString& governorate, double quant = 100) {
    // Every offer carries price 20, discount 10, an empty markaz and a fixed dates cell, with a
    // store name made from a prefix and the store id. Only the drug, quantity, store and
    // governorate vary.
    db.exec(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, diskout, quant, storeid, "
                           "storename, mohafaza, markaz, dates) VALUES (?, 20, 10, ?, ?, ?, ?, "
                           "'', 240501)"),
            {drug, quant, storeid, QStringLiteral("مخزن ") + storeid, governorate});
}

void ClickRow(FlexGrid& grid, int row) {
    // Selects the cell in column 0 and emits the grid's Click signal, so the window reacts as it
    // would to a click on that row.
    grid.setRow(row);
    grid.setCol(0);
    emit grid.Click();
}

int FindRow(const FlexGrid& grid, int col, const QString& text) {
    // Row 0 is the header, so the search starts at row 1; it returns the first exact match, or -1
    // when none matches, and callers check for a row above 0.
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, col) == text)
            return row;
    }
    return -1;
}

// Every row that the matcher finds goes, the same row with the new cells comes.
Expected UpdateAll(const std::vector<Row>& before, const std::function<bool(const Row&)>& which,
                   const std::map<QString, QString>& changes) {
    Expected expected;
    for (const Row& row : before) {
        if (!which(row))
            continue;
        // Each chosen row is copied with the new cells. A row whose key does not change, e.g. a
        // quantity already 7 set to 7, is expected to stay and is left out of both lists.
        Row updated = row;
        for (const auto& [column, value] : changes)
            updated.cells[column] = value;
        if (updated.key() == row.key())
            continue;
        expected.removed.push_back(Matching(row.table, row.cells));
        expected.added.push_back(Matching(row.table, updated.cells));
    }
    return expected;
}

Expected DeleteAll(const std::vector<Row>& before, const std::function<bool(const Row&)>& which) {
    Expected expected;
    for (const Row& row : before) {
        if (which(row))
            expected.removed.push_back(Matching(row.table, row.cells));
    }
    return expected;
}

// The logged-in warehouse's offer for the drug replaced by one with these terms (an
// old row equal to the new one may as well have stayed).
Expected Published(const std::vector<Row>& before, const QString& drug, double price,
                   double discount, double quantity) {
    // fresh matches the new terms together with the logged-in account's cells, while own matches
    // any row of this account for the drug, whatever its terms.
    const auto fresh = Matching(
        kOffers, {{QStringLiteral("drugname"), drug},
                  {QStringLiteral("price"), NumberCell(price)},
                  {QStringLiteral("diskout"), NumberCell(discount)},
                  {QStringLiteral("quant"), NumberCell(quantity)},
                  {QStringLiteral("storeid"), CurrentAccount.storeid},
                  {QStringLiteral("mohafaza"), CurrentAccount.mohafaza},
                  {QStringLiteral("markaz"), CurrentAccount.markaz},
                  {QStringLiteral("storename"), CleanText(CurrentAccount.storename.text())}});
    const auto own = Matching(kOffers, {{QStringLiteral("drugname"), drug},
                                        {QStringLiteral("storeid"), CurrentAccount.storeid}});
    Expected expected;
    bool kept = false;
    // Worked example: with two own rows for the drug and the first already equal to fresh, the
    // first is kept, the second removed and nothing added. With no equal row, every own row goes
    // and fresh is added.
    for (const Row& row : before) {
        if (!own(row))
            continue;
        if (!kept && fresh(row))
            kept = true;
        else
            expected.removed.push_back(Matching(row.table, row.cells));
    }
    if (!kept)
        expected.added.push_back(fresh);
    return expected;
}

// The offers a typed fragment must find: the LIKE pattern that the search sends
// (blanks as "%", wrapped in "%"), with "%" and "_" as wildcards and every other
// character itself, ignoring Latin case.
bool SearchFinds(const QString& typed, const QString& name) {
    // Worked example: "pan dol" becomes "pan%dol" and then the pattern .*pan.*dol.*, which finds
    // "panadol extra"; "!%" becomes a literal ! followed by .*, which finds "Wow! syrup".
    QString fragment = typed;
    // NUL characters are dropped before the blanks turn into % wildcards.
    fragment.remove(QChar(0));
    fragment.replace(QLatin1Char(' '), QLatin1Char('%'));
    QString expression = QStringLiteral(".*");
    QString literal;
    for (const QChar c : fragment) {
        if (c != QLatin1Char('%') && c != QLatin1Char('_')) {
            literal += c;
            continue;
        }
        // Literal runs are escaped, so regex characters in a hostile text stand for themselves; %
        // becomes .* and _ becomes a single dot.
        expression += QRegularExpression::escape(literal);
        literal.clear();
        expression += c == QLatin1Char('%') ? QStringLiteral(".*") : QStringLiteral(".");
    }
    expression += QRegularExpression::escape(literal) + QStringLiteral(".*");
    // The pattern is anchored with .* at both ends, so it finds the fragment anywhere in the name;
    // DotMatchesEverything lets a wildcard cover a line break inside a name.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::DotMatchesEverythingOption |
                                         QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace

class TestHostileTrade : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The fixed clock keeps time-dependent cells, such as the surplus expire value, the same
        // on every run; cleanup puts the default clock back after each test.
        SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); });
        Settings().operators.boardCode = kBoardCode;
    }
    void cleanup() { SetClock({}); }

    // Each hostile text in each box of the offer editor, the other boxes valid.
    void offerEditorWritesOnlyTheOwnOffer_data() { AddBackendRows(EnforcedRow::With); }
    void offerEditorWritesOnlyTheOwnOffer() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        LogInWarehouse(db);
        InsertOffer(db, kOtherWarehouse, QStringLiteral("O'Neil syrup"), kCairo);
        InsertOffer(db, kOtherWarehouse, QStringLiteral("Valid drug"), kCairo);
        // The box order matches the typed list: name, price, discount, minimum quantity.
        const char* boxes[] = {"TextDrugName", "TextPrice", "TextDisk", "TextMin"};
        for (const auto& [caseName, text] : Texts()) {
            for (int field = 0; field < 4; ++field) {
                const QString label =
                    QStringLiteral("%1 in %2")
                        .arg(QLatin1String(caseName), QLatin1String(boxes[field]));
                // Valid values fill the other three boxes, so a refusal can come only from the
                // hostile text in this one.
                QStringList typed{QStringLiteral("Valid drug"), QStringLiteral("30"),
                                  QStringLiteral("10"), QStringLiteral("5")};
                typed[field] = text;
                const auto before = Snapshot(db);
                const qsizetype messages = dialogs.messages.size();
                OfferEditor editor;
                for (int i = 0; i < 4; ++i)
                    Box(editor, boxes[i])->setText(typed.at(i));
                // The name is read back from the box after its limits, while the numbers are read
                // from the typed texts with ReadNumber.
                const QString name = Box(editor, "TextDrugName")->text();
                const double price = ReadNumber(typed.at(1));
                const double discount = ReadNumber(typed.at(2));
                // A quantity below 1, including a text that reads as 0, is expected to be
                // published as 1.
                const double quantity = std::max(1.0, ReadNumber(typed.at(3)));
                ClickNamed(editor, QStringLiteral("CccOk"));

                const QString clean = CleanMemberText(name);
                const bool tooLong = clean.size() > 30;
                // Worked example: a four-character name is too short, a clean name of 31
                // characters is too long, and a price of 0 or a discount of 100 blocks publishing;
                // only the long name raises a message.
                const bool publishes = name.size() >= 5 && HasLetterOrDigit(clean) && !tooLong &&
                                       price >= 1 && price <= kLargestPrice && discount >= 1 &&
                                       discount < 100 && quantity <= kLargestQuantity;
                HOSTILE_EXPECT(db, label, before,
                               publishes ? Published(before, clean, price, discount, quantity)
                                         : Expected{});
                QCOMPARE(editor.result(),
                         publishes ? int(QDialog::Accepted) : int(QDialog::Rejected));
                QVERIFY2(db.errors.isEmpty(), qPrintable(label + QStringLiteral(": ") +
                                                         db.errors.join(QLatin1Char('\n'))));
                // Only a name too long for the table is refused with a message.
                QCOMPARE(dialogs.messages.size() - messages, qsizetype(tooLong ? 1 : 0));
            }
        }
    }

    // Hostile lines of a price list: the block writes what each line means, to the
    // logged-in warehouse's offers only, in one piece.
    void priceListLinesReachOnlyTheOwnOffers_data() { AddBackendRows(EnforcedRow::With); }
    void priceListLinesReachOnlyTheOwnOffers() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        LogInWarehouse(db);
        QStringList lines;
        // Each hostile text becomes four lines: once as the name, then as the price, discount and
        // quantity beside a valid name numbered from the list's size.
        for (const auto& [caseName, text] : Texts()) {
            lines << text + QStringLiteral(";12;5;10")
                  << QStringLiteral("Valid drug %1;%2;5;10").arg(lines.size()).arg(text)
                  << QStringLiteral("Valid drug %1;12;%2;10").arg(lines.size()).arg(text)
                  << QStringLiteral("Valid drug %1;12;5;%2").arg(lines.size()).arg(text);
        }
        // The other warehouse holds an offer under each storable name, so a line must not reach
        // another store's row of the same name.
        for (const QString& name : StorableNames(30))
            InsertOffer(db, kOtherWarehouse, name, kCairo);
        const QTemporaryDir folder;
        QVERIFY(WriteTextFile(QDir(folder.path()).filePath(kPriceListFileName),
                              lines.join(QStringLiteral("\r\n"))));
        // What the lines mean, read back from the file as the window reads it.
        const auto priceList = ReadPriceList(QDir(folder.path()).filePath(kPriceListFileName));
        QVERIFY(priceList);
        // All lines must fit one block of the price list; slot 0 is skipped and the next
        // kPriceListBlockSize slots are parsed.
        QCOMPARE(FilledBlockCount(priceList->lineSlots), 1);
        std::map<QString, PriceListOffer> meant;
        // Only lines that parse as offers count, and a later line with the same name replaces the
        // earlier one in meant.
        for (const QString& line : priceList->lineSlots.mid(1, kPriceListBlockSize)) {
            const auto parsed = ParsePriceListLine(line);
            if (const auto* offer = std::get_if<PriceListOffer>(&parsed))
                meant[offer->name] = *offer;
        }
        // These three names must come out of the hostile lines, so the run is known to include a
        // quote, mixed scripts and a dropped NUL.
        QVERIFY(meant.count(QStringLiteral("O'Neil syrup")));
        QVERIFY(meant.count(QStringLiteral("Panadol بانادول 500 مجم")));
        QVERIFY(meant.count(QStringLiteral("Panadol 500"))); // the NUL dropped

        const auto before = Snapshot(db);
        PriceListUploadDialog window(nullptr, folder.path());
        // CCC_1 uploads the block. The expectation is every meant offer published for the
        // logged-in warehouse, merged into one Expected so the whole upload is checked as one
        // change.
        ClickNamed(window, QStringLiteral("CCC_1"));
        Expected expected;
        for (const auto& [name, offer] : meant) {
            const Expected one =
                Published(before, name, offer.price, offer.discount, offer.quantity);
            expected.removed.insert(expected.removed.end(), one.removed.begin(), one.removed.end());
            expected.added.insert(expected.added.end(), one.added.begin(), one.added.end());
        }
        HOSTILE_EXPECT(db, "price list block", before, expected);
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
    }

    // The new quantity of the stock status: only the clicked own offer changes.
    void stockQuantityAnswerChangesOnlyTheClickedOffer_data() { AddBackendRows(EnforcedRow::With); }
    void stockQuantityAnswerChangesOnlyTheClickedOffer() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        LogInWarehouse(db);
        // Both warehouses hold every storable name at quantity 50, so a change to the wrong
        // store's row shows.
        const QStringList names = StorableNames(30);
        for (const QString& name : names) {
            InsertOffer(db, kWarehouse, name, kCairo, 50);
            InsertOffer(db, kOtherWarehouse, name, kCairo, 50);
        }
        StockStatusView window;
        FlexGrid& grid = *window.findChild<FlexGrid*>(QStringLiteral("XXX"));
        // Every hostile name is found again by its row.
        for (const QString& name : names) {
            const int row = FindRow(grid, 0, name);
            QVERIFY2(row > 0, qPrintable(Visible(name)));
            const auto before = Snapshot(db);
            // The answer 7 is queued before the click that asks for it.
            dialogs.answerInput(QStringLiteral("7"));
            ClickRow(grid, row);
            // Only the logged-in warehouse's offer of that name gets quant 7; the other
            // warehouse's offer with the same name stays.
            HOSTILE_EXPECT(db, Visible(name), before,
                           UpdateAll(before,
                                     Matching(kOffers, {{QStringLiteral("drugname"), name},
                                                        {QStringLiteral("storeid"), kWarehouse}}),
                                     {{QStringLiteral("quant"), QStringLiteral("7")}}));
        }
        // Every hostile answer on one row.
        const QString drug = QStringLiteral("O'Neil syrup");
        for (const auto& [caseName, text] : Texts()) {
            // The row of O'Neil syrup is looked up before every answer; the name must be among the
            // storable names for the check to pass.
            const int row = FindRow(grid, 0, drug);
            QVERIFY(row > 0);
            const auto before = Snapshot(db);
            dialogs.answerInput(text);
            ClickRow(grid, row);
            const double quantity = ReadNumber(text);
            // A cancelled answer, a quantity of 0 or less, or one above kLargestQuantity leaves
            // every row as it was.
            const bool changes =
                quantity > 0 && quantity <= kLargestQuantity && !IsCancelledInput(text);
            HOSTILE_EXPECT(
                db, caseName, before,
                changes ? UpdateAll(before,
                                    Matching(kOffers, {{QStringLiteral("drugname"), drug},
                                                       {QStringLiteral("storeid"), kWarehouse}}),
                                    {{QStringLiteral("quant"), NumberCell(quantity)}})
                        : Expected{});
        }
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
    }

    // The search box: read only, wildcards keep their meaning, one governorate only.
    void discountSearchFindsWhatThePatternMeans_data() { AddBackendRows(EnforcedRow::With); }
    void discountSearchFindsWhatThePatternMeans() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        LogInPharmacy(db);
        const QStringList names = StorableNames(30);
        // Each name is offered in Cairo by kWarehouse and in Alexandria by the other warehouse, so
        // any row of the second in the grid shows a governorate leak.
        for (const QString& name : names) {
            InsertOffer(db, kWarehouse, name, kCairo);
            InsertOffer(db, kOtherWarehouse, name, kAlexandria);
        }
        // The three extra names let the added cases test _ as one character, Latin case, and the !
        // character in a name.
        InsertOffer(db, kWarehouse, QStringLiteral("C:xtempx'x"), kCairo);
        InsertOffer(db, kWarehouse, QStringLiteral("panadol extra"), kCairo);
        InsertOffer(db, kWarehouse, QStringLiteral("Wow! syrup"), kCairo);
        QVERIFY(names.size() + 3 < 50); // below the search's limit: every match is listed

        DiscountSearch window;
        QLineEdit* search = Box(window, "TextSearchDrugs");
        FlexGrid& offers = *window.findChild<FlexGrid*>(QStringLiteral("Flx1"));
        // The hostile texts plus five patterns aimed at the wildcards and the ! character, each
        // traced through SearchFinds for the expected names.
        std::vector<HostileText> typed(Texts().begin(), Texts().end());
        typed.push_back({"percent alone", QStringLiteral("%")});
        typed.push_back({"underscore run", QStringLiteral("C_\\t")});
        typed.push_back({"latin case", QStringLiteral("PANADOL")});
        typed.push_back({"the escape character", QStringLiteral("w!")});
        typed.push_back({"the escape character before a wildcard", QStringLiteral("!%")});
        for (const auto& [caseName, text] : typed) {
            const auto before = Snapshot(db);
            search->setText(text);
            // Return starts the search, which must write nothing and raise no database error.
            QTest::keyClick(search, Qt::Key_Return);
            HOSTILE_EXPECT(db, caseName, before, Expected{});
            QVERIFY2(db.errors.isEmpty(),
                     qPrintable(QLatin1String(caseName) + QStringLiteral(": ") +
                                db.errors.join(QLatin1Char('\n'))));
            QStringList found;
            // Column 5 holds the drug name and column 1 the store id; rows with an empty name are
            // skipped.
            for (int row = 1; row < offers.Rows(); ++row) {
                if (offers.TextMatrix(row, 5).isEmpty())
                    continue;
                QCOMPARE(offers.TextMatrix(row, 1), kWarehouse); // Cairo's offers only
                found << offers.TextMatrix(row, 5);
            }
            QStringList meant;
            for (const QString& name :
                 names + QStringList{QStringLiteral("C:xtempx'x"), QStringLiteral("panadol extra"),
                                     QStringLiteral("Wow! syrup")}) {
                // The expectation uses the box's text after its limits, and an empty box is
                // expected to find nothing.
                if (!search->text().isEmpty() && SearchFinds(search->text(), name))
                    meant << name;
            }
            // Both lists are sorted, so the order of the grid's rows does not matter.
            found.sort();
            meant.sort();
            QVERIFY2(found == meant,
                     qPrintable(QStringLiteral("%1: found %2, meant %3")
                                    .arg(QLatin1String(caseName), Visible(found.join(u'|')),
                                         Visible(meant.join(u'|')))));
        }
    }

    // Ordering from a hostile-named offer, and every hostile quantity answer.
    void orderAnswersWriteOneBasketLine_data() { AddBackendRows(EnforcedRow::With); }
    void orderAnswersWriteOneBasketLine() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        LogInPharmacy(db);
        const QStringList names = StorableNames(30);
        for (const QString& name : names) {
            // Quantity 10000 in every offer lets every answer up to the 6000 limit pass the stock.
            InsertOffer(db, kWarehouse, name, kCairo, 10000);
            InsertOffer(db, kOtherWarehouse, name, kAlexandria, 10000);
        }
        DiscountSearch window;
        QLineEdit* search = Box(window, "TextSearchDrugs");
        FlexGrid& offers = *window.findChild<FlexGrid*>(QStringLiteral("Flx1"));
        // Searching for % lists every Cairo offer, so any name's row can be found in column 5
        // before the answer is queued and the row is clicked.
        const auto order = [&](const QString& drug, const QString& answer) {
            search->setText(QStringLiteral("%"));
            QTest::keyClick(search, Qt::Key_Return);
            const int row = FindRow(offers, 5, drug);
            QVERIFY2(row > 0, qPrintable(Visible(drug)));
            dialogs.answerInput(answer);
            ClickRow(offers, row);
        };
        const auto basketLine = [&](const std::vector<Row>& before, const QString& drug,
                                    double quantity) {
            // A new basket line replaces any earlier line for the same drug from this pharmacy to
            // this warehouse, with the pharmacy's name in storecut.
            Expected expected =
                DeleteAll(before, Matching(kOrders, {{QStringLiteral("drugname"), drug},
                                                     {QStringLiteral("storeid"), kPharmacy},
                                                     {QStringLiteral("storeidm"), kWarehouse}}));
            expected.added.push_back(
                Matching(kOrders, {{QStringLiteral("drugname"), drug},
                                   {QStringLiteral("quant"), NumberCell(quantity)},
                                   {QStringLiteral("storeid"), kPharmacy},
                                   {QStringLiteral("storeidm"), kWarehouse},
                                   {QStringLiteral("storecut"), QStringLiteral("صيدلية النور")},
                                   {QStringLiteral("mohafaza"), kCairo}}));
            return expected;
        };
        for (const QString& name : names) {
            const auto before = Snapshot(db);
            order(name, QStringLiteral("3"));
            HOSTILE_EXPECT(db, Visible(name), before, basketLine(before, name, 3));
        }
        const QString drug = QStringLiteral("O'Neil syrup");
        for (const auto& [caseName, text] : Texts()) {
            const auto before = Snapshot(db);
            order(drug, text);
            const double quantity = ReadNumber(text);
            // Worked example: an answer reading 3 orders 3, and 6000 passes, while 6001, 0 or a
            // negative number writes nothing.
            const bool orders = quantity > 0 && quantity <= 6000;
            HOSTILE_EXPECT(db, caseName, before,
                           orders ? basketLine(before, drug, quantity) : Expected{});
        }
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
        // No order, accepted or refused, may show a message.
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The posting window, then the board's reservation, own delete and operator code on
    // every hostile posting.
    void surplusTextsTouchOnlyTheirPosting_data() { AddBackendRows(EnforcedRow::With); }
    void surplusTextsTouchOnlyTheirPosting() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        LogIn(db, kMember, QStringLiteral("صيدلية الراكد"), 1, kCairo);
        // The box order matches the typed list: name, quantity, price.
        const char* boxes[] = {"TextDrugName", "TextQuant", "Textprice"};
        QStringList posted;
        for (const auto& [caseName, text] : Texts()) {
            for (int field = 0; field < 3; ++field) {
                const QString label =
                    QStringLiteral("%1 in %2")
                        .arg(QLatin1String(caseName), QLatin1String(boxes[field]));
                QStringList typed{QStringLiteral("Valid surplus drug"), QStringLiteral("3"),
                                  QStringLiteral("25")};
                typed[field] = text;
                const auto before = Snapshot(db);
                const qsizetype messages = dialogs.messages.size();
                SurplusPostingDialog window;
                for (int i = 0; i < 3; ++i)
                    Box(window, boxes[i])->setText(typed.at(i));
                // The first expiry entry is chosen, so with the fixed clock the expire cell is the
                // constant expected below.
                window.findChild<QComboBox*>(QStringLiteral("CCCEXPIRE"))->setCurrentIndex(0);
                const QString name = CleanMemberText(Box(window, "TextDrugName")->text());
                const double quantity = ReadNumber(typed.at(1));
                const double price = ReadNumber(typed.at(2));
                ClickNamed(window, QStringLiteral("CMDOK"));
                // The name is cleaned before the limits are applied. More than 70 characters is
                // refused with one message, while 4 or fewer, or a name with no letter or digit,
                // is refused silently.
                const bool tooLong = name.size() > 70;
                const bool posts = name.size() > 4 && HasLetterOrDigit(name) && !tooLong &&
                                   quantity > 0 && quantity <= kLargestQuantity && price > 0 &&
                                   price <= kLargestPrice;
                Expected expected;
                if (posts) {
                    expected.added.push_back(Matching(
                        kSurplus, {{QStringLiteral("drugname"), name},
                                   {QStringLiteral("quant"), NumberCell(quantity)},
                                   {QStringLiteral("price"), NumberCell(price)},
                                   {QStringLiteral("storeid"), kMember},
                                   {QStringLiteral("storename"), QStringLiteral("صيدلية الراكد")},
                                   {QStringLiteral("expire"), QStringLiteral("2301")},
                                   {QStringLiteral("mohafaza"), kCairo}}));
                    // posted keeps each stored name once, in the order it was first posted.
                    if (!posted.contains(name))
                        posted << name;
                }
                HOSTILE_EXPECT(db, label, before, expected);
                QCOMPARE(dialogs.messages.size() - messages, qsizetype(tooLong ? 1 : 0));
            }
        }
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
        // The same names posted elsewhere by somebody else.
        for (const QString& name : posted) {
            db.exec(QStringLiteral("INSERT INTO duzozedorawakid (storeid, storename, drugname, "
                                   "mohafaza) VALUES ('1003', 'x', ?, ?)"),
                    {name, kAlexandria});
        }

        // Another member reserves each posting from the board.
        LogInPharmacy(db);
        {
            // The board is built after the copies are inserted and the pharmacy has logged in.
            SurplusBoard board;
            FlexGrid& grid = *board.findChild<FlexGrid*>(QStringLiteral("XXX"));
            for (const QString& name : posted) {
                const int row = FindRow(grid, 0, name);
                QVERIFY2(row > 0, qPrintable(Visible(name)));
                const auto before = Snapshot(db);
                ClickRow(grid, row);
                // CCCANEEDIT reserves the clicked posting. Only kMember's row of that name gets
                // the chating cell, which holds a line break and the reserving pharmacy's name and
                // number; the copy from 1003 stays.
                ClickNamed(board, QStringLiteral("CCCANEEDIT"));
                HOSTILE_EXPECT(db, Visible(name), before,
                               UpdateAll(before,
                                         Matching(kSurplus, {{QStringLiteral("drugname"), name},
                                                             {QStringLiteral("storeid"), kMember}}),
                                         {{QStringLiteral("chating"),
                                           QStringLiteral("\r\nصيدلية النور  -  1001")}}));
            }
            // No hostile answer passes for the operator's code.
            const int row = FindRow(grid, 0, posted.first());
            for (const auto& [caseName, text] : Texts()) {
                const auto before = Snapshot(db);
                ClickRow(grid, row);
                dialogs.answerInput(text);
                ClickNamed(board, QStringLiteral("Command3"));
                HOSTILE_EXPECT(db, caseName, before, Expected{});
                // Each wrong code ends with the message Rong PassWord.
                QCOMPARE(dialogs.messages.last(), QStringLiteral("Rong PassWord"));
            }
            // The operator's code deletes that drug's postings, whoever posted them and where;
            // on a server-enforced marketplace only when the operator's login gives it.
            db.logInAsOperator(TestOperator());
            // With the code, every posting of the first name goes, kMember's and 1003's alike.
            const auto before = Snapshot(db);
            ClickRow(grid, row);
            dialogs.answerInput(kBoardCode);
            ClickNamed(board, QStringLiteral("Command3"));
            HOSTILE_EXPECT(db, "board code", before,
                           DeleteAll(before, Matching(kSurplus, {{QStringLiteral("drugname"),
                                                                  posted.first()}})));
            // The deleted name leaves the list, and the account login is restored for the checks
            // that follow.
            posted.removeFirst();
            db.logInAs(ActingAccount());
        }

        // The poster deletes each posting; then the operator deletes the copies elsewhere.
        LogIn(db, kMember, QStringLiteral("صيدلية الراكد"), 1, kCairo);
        SurplusBoard board;
        FlexGrid& grid = *board.findChild<FlexGrid*>(QStringLiteral("XXX"));
        // The poster deletes each remaining posting; only its own rows of that name go, and the
        // copies from 1003 stay in the table.
        for (const QString& name : posted) {
            const int row = FindRow(grid, 0, name);
            QVERIFY2(row > 0, qPrintable(Visible(name)));
            const auto before = Snapshot(db);
            ClickRow(grid, row);
            ClickNamed(board, QStringLiteral("CCCDELETE"));
            HOSTILE_EXPECT(
                db, Visible(name), before,
                DeleteAll(before, Matching(kSurplus, {{QStringLiteral("drugname"), name},
                                                      {QStringLiteral("storeid"), kMember}})));
        }
        // The grid's first data row is empty once the member's own postings are all gone.
        QCOMPARE(grid.TextMatrix(1, 0), QString());
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
    }
};

RUKNA_TEST_MAIN(TestHostileTrade)
#include "test_hostile_trade.moc"
