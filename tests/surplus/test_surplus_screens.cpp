/*
 * Widget tests that drive the surplus board and the posting window against a test database, one
 * run per backend row. Before each test, init logs a pharmacy into CurrentAccount and sets the
 * board code. Each test then opens its database, logs in, seeds rows of duzozedorawakid straight
 * through SQL, and builds the screen. It works the screen by clicks and key presses while
 * ScriptedDialogs records messages, questions and modal windows and answers code boxes. Last, it
 * checks grid cells, the table's contents and that the gateway reported no errors.
 */
#include "data/gateway.h"
#include "session/current_account.h"
#include "session/settings.h"
#include "support/database_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "surplus/expiry_look.h"
#include "surplus/form_rawakid_add.h"
#include "surplus/form_rwakid_me.h"
#include "util/clock.h"
#include "util/flex_grid.h"
#include "util/input_dialog.h"
#include "util/number_text.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Governorate of the logged-in account; postings default to it so that they appear on its board,
// while a posting elsewhere stays off it.
const QString kCairo = u"القاهرة"_s;
// Board code that init sets and that the administrator's delete asks for.
const QString kCode = u"123456789"_s;
// Foreground the board gives the column 4 cell of a reserved posting, compared through
// CellForeColor.
const QColor kGreen(50, 160, 50);

// Clears the shared account before filling it, so no field of an earlier test carries over.
void LogIn(const QString& name, const QString& id) {
    CurrentAccount.blank();
    CurrentAccount.storename = name;
    CurrentAccount.storeid = id;
    CurrentAccount.storetype = 1;
    CurrentAccount.mohafaza = kCairo;
    CurrentAccount.markaz = u"مدينة نصر"_s;
}

// Writes a posting straight to the table, bypassing the store's checks; chating holds the
// reservation text and starts empty unless given.
void AddPosting(TestDatabase& db, const QString& id, const QString& name, const QString& drug,
                const QString& reservations = {}, const QString& governorate = kCairo,
                const QString& markaz = u"m"_s) {
    db.exec(u"INSERT INTO duzozedorawakid (storeid, storename, drugname, mohafaza, markaz, "
            "chating) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {id, name, drug, governorate, markaz, reservations});
}

// Finds the board's grid by its object name as it stands.
FlexGrid& Grid(SurplusBoard& board) {
    return *board.findChild<FlexGrid*>(u"XXX"_s);
}
QWidget& Panel(SurplusBoard& board) {
    return *board.findChild<QFrame*>(u"PPPControler"_s);
}

// The board shown on screen, so that its cells can be clicked.
void Show(SurplusBoard& board) {
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
}

// Grid rows count the header as row 0, so grid row 1 is model row 0. The cell is scrolled into
// view first, because visualRect of a hidden row gives no point to click. The click must leave the
// board's selectedRow equal to the grid row.
void ClickRow(SurplusBoard& board, int row) {
    FlexGrid& grid = Grid(board);
    const QModelIndex index = grid.model()->index(row - 1, 0);
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    QCOMPARE(board.selectedRow(), row);
}

// The grid row of a posting, found by drug name and account number.
int RowOf(SurplusBoard& board, const QString& drug, const QString& id) {
    FlexGrid& grid = Grid(board);
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, 0) == drug && grid.TextMatrix(row, 6) == id)
            return row;
    }
    return 0;
}

// Reads one posting's reservation text straight from the table, so checks do not depend on what
// the board shows.
QString Reservations(TestDatabase& db, const QString& id, const QString& drug) {
    return db.value(u"SELECT chating FROM duzozedorawakid WHERE storeid = ? AND drugname = ?"_s,
                    {id, drug});
}

} // namespace

class TestSurplusScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so a test that clears the board code or changes the account
    // does not affect the next.
    void init() {
        LogIn(u"صيدلية النور"_s, u"1001"_s);
        Settings().operators.boardCode = kCode;
    }

    void emptyBoardShowsHeaderAnd24Rows_data() { AddBackendRows(EnforcedRow::With); }
    // The only posting is in another governorate, so the board shows its header and 24 blank
    // filler rows. Columns 3 and 9 exist with width 0, and the action panel starts hidden.
    void emptyBoardShowsHeaderAnd24Rows() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        AddPosting(db, u"5"_s, u"x"_s, u"Elsewhere"_s, {}, u"الجيزة"_s);
        SurplusBoard board;
        FlexGrid& grid = Grid(board);
        QCOMPARE(board.windowTitle(), u"معرض ارواكد"_s);
        QCOMPARE(grid.Rows(), 25);
        QCOMPARE(grid.Cols(), 10);
        QCOMPARE(grid.TextMatrix(0, 0), u"الصنف"_s);
        QCOMPARE(grid.TextMatrix(0, 9), u"تم الحجز"_s);
        QCOMPARE(grid.ColWidth(0), 3400);
        QCOMPARE(grid.ColWidth(3), 0);
        QCOMPARE(grid.ColWidth(9), 0);
        for (int row = 1; row < 25; ++row)
            QCOMPARE(grid.TextMatrix(row, 0), QString());
        QVERIFY(Panel(board).isHidden());
        QVERIFY(db.errors.isEmpty());
    }

    void fullBoardListsTheLastReadFirstAndGreensReservations_data() {
        AddBackendRows(EnforcedRow::With);
    }
    // Thirty postings, numbered 100 to 129, with zero-padded names so that name order matches
    // number order. Every seventh posting (0, 7, 14, 21, 28) is reserved. The first fifteen are in
    // district a and the rest in b. With more than 24 postings no filler rows are added: 30 plus
    // the header gives 31.
    void fullBoardListsTheLastReadFirstAndGreensReservations() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        for (int i = 0; i < 30; ++i) {
            AddPosting(db, QString::number(100 + i), u"store %1"_s.arg(i, 2, 10, QLatin1Char('0')),
                       u"drug %1"_s.arg(i), i % 7 == 0 ? u"\r\nAli  -  2"_s : QString(), kCairo,
                       i < 15 ? u"a"_s : u"b"_s);
        }
        SurplusBoard board;
        FlexGrid& grid = Grid(board);
        QCOMPARE(grid.Rows(), 31);
        // By district, then name, read from the server and shown in reverse.
        QCOMPARE(grid.TextMatrix(1, 5), u"store 29"_s);
        QCOMPARE(grid.TextMatrix(30, 5), u"store 00"_s);
        QCOMPARE(grid.TextMatrix(1, 7), u"b"_s);
        for (int row = 1; row < 31; ++row) {
            // Account number minus 100 gives the loop index i, so the green check can be traced
            // back to i % 7.
            const int posting = static_cast<int>(ReadNumber(grid.TextMatrix(row, 6))) - 100;
            const bool reserved = posting % 7 == 0;
            grid.setRow(row);
            grid.setCol(4);
            QCOMPARE(grid.CellForeColor() == kGreen, reserved);
        }
        QVERIFY(db.errors.isEmpty());
    }

    void reservingFromTheBoard_data() { AddBackendRows(EnforcedRow::With); }
    // The seller's name contains the logged-in pharmacy's name, to show that reservations match by
    // account number and not by name. The "Full drug" text is 2 + 99 = 101 characters, one over
    // the limit.
    void reservingFromTheBoard() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        const QString seller = u"1022"_s;
        const QString drug = u"Panadol extra"_s;
        AddPosting(db, seller, u"صيدلية النور الجديدة"_s, drug,
                   u"\r\nصيدلية النور الجديدة  -  7"_s);
        AddPosting(db, seller, u"صيدلية النور الجديدة"_s, drug,
                   u"\r\nصيدلية النور الجديدة  -  7"_s);
        AddPosting(db, u"1001"_s, u"صيدلية النور"_s, u"My own drug"_s);
        AddPosting(db, seller, u"x"_s, u"Full drug"_s, u"\r\n"_s + QString(99, QLatin1Char('f')));
        ScriptedDialogs dialogs;
        SurplusBoard board;
        Show(board);

        // A member whose name is part of another's reserves all the same; both postings
        // of the drug by that seller take the entry.
        ClickRow(board, RowOf(board, drug, seller));
        // Selecting a row opens the panel and puts the posting's drug on the CCCDRUGNAME button.
        QVERIFY(Panel(board).isVisible());
        QCOMPARE(board.findChild<QPushButton*>(u"CCCDRUGNAME"_s)->text(), drug);
        // A reservation that succeeds shows no message and closes the panel. It appends "\r\nname
        // -  number" to every posting of that drug by that seller.
        ClickNamed(board, u"CCCANEEDIT"_s);
        QCOMPARE(dialogs.messages, QStringList());
        QVERIFY(Panel(board).isHidden());
        const QString both = u"\r\nصيدلية النور الجديدة  -  7\r\nصيدلية النور  -  1001"_s;
        QCOMPARE(db.column(u"SELECT chating FROM duzozedorawakid WHERE drugname = ?"_s, {drug}),
                 (QStringList{both, both}));

        // The board now shows the reservation: a second try is refused, the list shows it.
        ClickRow(board, RowOf(board, drug, seller));
        ClickNamed(board, u"CCCANEEDIT"_s);
        ClickNamed(board, u"CCChagizoun"_s);
        QCOMPARE(dialogs.messages, (QStringList{u"قمت فعلا بطلب هذا الصنف"_s, both}));
        QVERIFY(Panel(board).isVisible());

        dialogs.messages.clear();
        // The full posting is refused with the full message and the pharmacy's own posting with
        // the own-posting message; the own posting's text stays empty.
        ClickRow(board, RowOf(board, u"Full drug"_s, seller));
        ClickNamed(board, u"CCCANEEDIT"_s);
        ClickRow(board, RowOf(board, u"My own drug"_s, u"1001"_s));
        ClickNamed(board, u"CCCANEEDIT"_s);
        QCOMPARE(dialogs.messages,
                 (QStringList{u"تم طلب هذا الصنف بواسطة اكثر من جهة ولا يمكن اضافة المزيد"_s,
                              u"هذا الدواء خاص بصيدليتك"_s}));
        QCOMPARE(Reservations(db, u"1001"_s, u"My own drug"_s), QString());

        // A filler row: nothing happens, the list is an empty box.
        dialogs.messages.clear();
        // Only four postings exist, so row 20 is a filler row. Of the four actions, only
        // CCChagizoun shows anything (an empty text); no code box opens and no row is deleted.
        ClickRow(board, 20);
        for (const char* action : {"CCCANEEDIT", "CCCDELETE", "Command3", "CCChagizoun"})
            ClickNamed(board, QString::fromLatin1(action));
        QCOMPARE(dialogs.messages, QStringList{QString()});
        QCOMPARE(dialogs.modals, QStringList());
        QCOMPARE(db.value(u"SELECT COUNT(*) FROM duzozedorawakid"_s), u"4"_s);
        ClickNamed(board, u"CCCCANCEL"_s);
        QVERIFY(Panel(board).isHidden());
        QVERIFY(db.errors.isEmpty());
    }

    void deletingFromTheBoard_data() { AddBackendRows(EnforcedRow::With); }
    // Two postings of the same drug by the logged-in pharmacy, one other posting in Cairo and one
    // in Giza, for checking which rows each delete reaches.
    void deletingFromTheBoard() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        const QString drug = u"Augmentin 1g"_s;
        AddPosting(db, u"1001"_s, u"صيدلية النور"_s, drug);
        AddPosting(db, u"1001"_s, u"صيدلية النور"_s, drug);
        AddPosting(db, u"1022"_s, u"other"_s, u"Other drug"_s);
        AddPosting(db, u"1033"_s, u"giza"_s, u"Other drug"_s, {}, u"الجيزة"_s);
        ScriptedDialogs dialogs;
        SurplusBoard board;
        Show(board);

        // The member's own postings of the drug go without a question.
        ClickRow(board, RowOf(board, drug, u"1001"_s));
        // Deleting one's own drug removes both of its postings at once, without a question or a
        // message, and the board drops them.
        ClickNamed(board, u"CCCDELETE"_s);
        QCOMPARE(db.value(u"SELECT COUNT(*) FROM duzozedorawakid WHERE drugname = ?"_s, {drug}),
                 u"0"_s);
        QCOMPARE(RowOf(board, drug, u"1001"_s), 0);
        QVERIFY(dialogs.questions.isEmpty() && dialogs.messages.isEmpty());

        // Another member's posting: the pharmacist's delete removes nothing of theirs,
        // and the administrator's needs the code.
        ClickRow(board, RowOf(board, u"Other drug"_s, u"1022"_s));
        // The pharmacist's delete on another member's posting changes no row but closes the panel,
        // so the row is selected again.
        ClickNamed(board, u"CCCDELETE"_s);
        QVERIFY(Panel(board).isHidden());
        ClickRow(board, RowOf(board, u"Other drug"_s, u"1022"_s));
        // A wrong code, a cancelled box and a closed box each give the wrong-password message and
        // delete nothing, leaving the two "Other drug" rows.
        dialogs.answerInput(u"123456788"_s);
        ClickNamed(board, u"Command3"_s);
        dialogs.cancelInput();
        ClickNamed(board, u"Command3"_s);
        // The answer queued here is consumed by the direct AskInput call, so the next Command3
        // meets the closed box and not a stale answer.
        dialogs.answerInput(kCode); // an earlier use of the dialog must not come back
        QCOMPARE(AskInput(u"x"_s).text, kCode);
        dialogs.closeInput();
        ClickNamed(board, u"Command3"_s);
        QCOMPARE(dialogs.messages, QStringList(3, u"Rong PassWord"_s));
        QCOMPARE(db.value(u"SELECT COUNT(*) FROM duzozedorawakid"_s), u"2"_s);
        QVERIFY(Panel(board).isVisible());

        // Without a code the administrator's delete is off, and says so.
        Settings().operators.boardCode.clear();
        // With the code cleared, the administrator's delete shows kCodeNotSetMessage and removes
        // nothing.
        ClickNamed(board, u"Command3"_s);
        QCOMPARE(dialogs.messages.last(), kCodeNotSetMessage);
        QCOMPARE(db.value(u"SELECT COUNT(*) FROM duzozedorawakid"_s), u"2"_s);

        Settings().operators.boardCode = kCode;
        // Code boxes expected by the end of the test on a plain backend; the enforced path opens
        // one more.
        qsizetype codeBoxes = 5;
        if (db.serverEnforced()) {
            // There the code grants nothing: the server refuses a pharmacy's delete, and
            // takes the operator's.
            dialogs.answerInput(kCode);
            // On the enforced server the pharmacy's delete fails with exactly one gateway error.
            // The error list is cleared so that the closing check covers only what follows. The
            // row is selected again after logging in as the operator.
            ClickNamed(board, u"Command3"_s);
            QCOMPARE(db.value(u"SELECT COUNT(*) FROM duzozedorawakid"_s), u"2"_s);
            QCOMPARE(db.errors.size(), 1);
            db.errors.clear();
            db.logInAsOperator(TestOperator());
            ClickRow(board, RowOf(board, u"Other drug"_s, u"1022"_s));
            ++codeBoxes;
        }
        dialogs.answerInput(kCode);
        // The right code deletes the drug in every governorate, Giza included, so the table ends
        // empty and the board shows only filler rows.
        ClickNamed(board, u"Command3"_s);
        QCOMPARE(db.value(u"SELECT COUNT(*) FROM duzozedorawakid"_s), u"0"_s);
        QVERIFY(Panel(board).isHidden());
        QCOMPARE(Grid(board).TextMatrix(1, 0), QString());
        QCOMPARE(dialogs.modals, QStringList(codeBoxes, u"FFFIB"_s));
        QVERIFY(db.errors.isEmpty());
    }

    void postingWindow_data() { AddBackendRows(EnforcedRow::With); }
    void postingWindow() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        // A fixed clock makes the expiry list start in January 2024 and the stored date "251102"
        // (yymmdd).
        SetClock([] { return QDateTime(QDate(2025, 11, 2), QTime(10, 0)); });
        ScriptedDialogs dialogs;
        SurplusPostingDialog window;
        QCOMPARE(window.windowTitle(), u"اضافة دواء راكد"_s);
        auto* expiry = window.findChild<QComboBox*>(u"CCCEXPIRE"_s);
        // Seven years of twelve months each, January of the year before today first. Nothing is
        // preselected and the box takes no typed text, so the user must pick a month.
        QCOMPARE(expiry->count(), 7 * 12); // 2024 to 2030
        QCOMPARE(expiry->itemText(0), u"2401"_s);
        QCOMPARE(expiry->currentIndex(), -1);
        QVERIFY(!expiry->isEditable());
        const auto type = [&](const char* name, const QString& text) {
            window.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
        };
        type("TextDrugName", u"Brufen 400"_s);
        type("TextQuant", u"12 علبة"_s);
        type("Textprice", u"18.5"_s);
        // No expiry chosen: refused silently, the window stays as it was.
        ClickNamed(window, u"CMDOK"_s);
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(db.value(u"SELECT COUNT(*) FROM duzozedorawakid"_s), u"0"_s);

        // A 71-character name gets one message and leaves the window open.
        type("TextDrugName", QString(71, QLatin1Char('b')));
        expiry->setCurrentIndex(expiry->findText(u"2503"_s));
        ClickNamed(window, u"CMDOK"_s);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(window.result(), int(QDialog::Rejected));

        type("TextDrugName", u"Brufen 400"_s);
        ClickNamed(window, u"CMDOK"_s);
        // With a valid name and month the window accepts and stores the chosen month and today's
        // date.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(db.column(u"SELECT drugname FROM duzozedorawakid"_s),
                 QStringList{u"Brufen 400"_s});
        QCOMPARE(db.value(u"SELECT expire FROM duzozedorawakid"_s), u"2503"_s);
        QCOMPARE(db.value(u"SELECT datee FROM duzozedorawakid"_s), u"251102"_s);
        // Restoring the real clock here means the failing window below runs on real time.
        SetClock({});
        QVERIFY(db.errors.isEmpty());

        // A failing insert is reported and the window closes all the same.
        SurplusPostingDialog failing;
        failing.findChild<QLineEdit*>(u"TextDrugName"_s)->setText(u"Brufen 600"_s);
        failing.findChild<QComboBox*>(u"CCCEXPIRE"_s)->setCurrentIndex(0);
        failing.findChild<QLineEdit*>(u"TextQuant"_s)->setText(u"1"_s);
        failing.findChild<QLineEdit*>(u"Textprice"_s)->setText(u"9"_s);
        // Dropping the table makes the insert fail. The gateway records one error, yet the window
        // still accepts.
        db.exec(u"DROP TABLE duzozedorawakid"_s);
        ClickNamed(failing, u"CMDOK"_s);
        QCOMPARE(db.errors.size(), 1);
        QCOMPARE(failing.result(), int(QDialog::Accepted));
    }

    // Passed and near months stand out in colour and in words; the order control,
    // worked from the keyboard, re-sorts the board and lets go of the selected row.
    void expiryAtAGlance_data() { AddBackendRows(EnforcedRow::With); }
    void expiryAtAGlance() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        // Today is 13 December 2026: a (2611) has passed, c (2612) is this month and b (2704) is
        // four months ahead. The scope guard restores the real clock even when a check ends the
        // test early.
        SetClock([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 0)); });
        const auto realClock = qScopeGuard([] { SetClock({}); });
        const QStringList postings[] = {
            {u"a"_s, u"2611"_s, u"261001"_s},
            {u"b"_s, u"2704"_s, u"261212"_s},
            {u"c"_s, u"2612"_s, u"261111"_s},
        };
        for (const QStringList& p : postings) {
            db.exec(u"INSERT INTO duzozedorawakid (storeid, storename, drugname, mohafaza, "
                    "markaz, expire, datee) VALUES ('5', ?, 'drug', ?, 'm', ?, ?)"_s,
                    {p.at(0), kCairo, p.at(1), p.at(2)});
        }
        SurplusBoard board;
        Show(board);
        FlexGrid& grid = Grid(board);
        // The grid's delegate decides the words and colours; the cells themselves keep the stored
        // months.
        const auto* look = qobject_cast<const ExpiryLook*>(grid.itemDelegate());
        QVERIFY(look);
        const auto cell = [&grid](int row, int col) { return grid.model()->index(row - 1, col); };
        const auto members = [&grid] {
            return QStringList{grid.TextMatrix(1, 5), grid.TextMatrix(2, 5), grid.TextMatrix(3, 5)};
        };

        // All three share one district, so the server's name order a, b, c is shown reversed.
        QCOMPARE(members(), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
        QCOMPARE(look->shownText(cell(1, 1)), u"2612 قريب"_s);
        QCOMPARE(look->shownText(cell(2, 1)), u"2704"_s);
        QCOMPARE(look->shownText(cell(3, 1)), u"2611 منتهي"_s);
        QCOMPARE(look->shownText(cell(3, 0)), u"drug"_s);
        QCOMPARE(grid.TextMatrix(3, 1), u"2611"_s); // the cell keeps the posting's value
        // Columns 5 and 0 both get a brush, so the colour covers the whole row of a soon or
        // expired posting and not just the expiry cell.
        const QBrush soon = look->background(cell(1, 5));
        const QBrush expired = look->background(cell(3, 0));
        QVERIFY(soon.style() != Qt::NoBrush && expired.style() != Qt::NoBrush);
        QVERIFY(soon.color() != expired.color());
        QCOMPARE(look->background(cell(2, 5)).style(), Qt::NoBrush);
        QCOMPARE(look->background(cell(4, 1)).style(), Qt::NoBrush); // a filler row

        ClickRow(board, 2);
        QVERIFY(Panel(board).isVisible());
        auto* order = board.findChild<QComboBox*>(u"BoardOrder"_s);
        QCOMPARE(order->currentIndex(), 0);
        order->setFocus();
        // One Down press moves the order box to index 1, which sorts by expiry month: a 2611, c
        // 2612, b 2704. The panel closes because the selected row no longer holds the same
        // posting.
        QTest::keyPress(order, Qt::Key_Down);
        QTest::keyRelease(order, Qt::Key_Down);
        QCOMPARE(members(), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
        QVERIFY(Panel(board).isHidden());
        QCOMPARE(look->shownText(cell(1, 1)), u"2611 منتهي"_s);
        // Index 2 sorts by posting date, newest first: b 261212, c 261111, a 261001.
        QTest::keyPress(order, Qt::Key_Down);
        QTest::keyRelease(order, Qt::Key_Down);
        QCOMPARE(members(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
        QVERIFY(db.errors.isEmpty());
    }

    // The board's post button opens the window and shows the new posting on its return.
    void postingFromTheBoard_data() { AddBackendRows(EnforcedRow::With); }
    void postingFromTheBoard() {
        RUKNA_TEST_DATABASE(db);
        db.logInAs(ActingAccount());
        // On 1 January 2027 the list's first month is 2601, the January of the year before.
        SetClock([] { return QDateTime(QDate(2027, 1, 1), QTime(9, 0)); });
        const auto realClock = qScopeGuard([] { SetClock({}); });
        ScriptedDialogs dialogs;
        // Runs when the posting window opens modally: it fills every field, picks the first month
        // and confirms, as a user would.
        dialogs.onModal(u"FormRawakidAdd"_s, [](QDialog& window) {
            window.findChild<QLineEdit*>(u"TextDrugName"_s)->setText(u"Zyrtec drops"_s);
            window.findChild<QComboBox*>(u"CCCEXPIRE"_s)->setCurrentIndex(0);
            window.findChild<QLineEdit*>(u"TextQuant"_s)->setText(u"3"_s);
            window.findChild<QLineEdit*>(u"Textprice"_s)->setText(u"40"_s);
            ClickNamed(window, u"CMDOK"_s);
        });
        SurplusBoard board;
        ClickNamed(board, u"Command1"_s);
        QCOMPARE(dialogs.modals, QStringList{u"FormRawakidAdd"_s});
        FlexGrid& grid = Grid(board);
        // After the window returns, the board reloads: one posting plus 24 filler rows. The new
        // posting carries the logged-in account's number and no reservation, so it is not green.
        QCOMPARE(grid.Rows(), 25);
        QCOMPARE(grid.TextMatrix(1, 0), u"Zyrtec drops"_s);
        QCOMPARE(grid.TextMatrix(1, 1), u"2601"_s); // the first month of the list
        QCOMPARE(grid.TextMatrix(1, 6), u"1001"_s);
        QCOMPARE(grid.TextMatrix(1, 9), QString());
        grid.setRow(1);
        QVERIFY(grid.CellForeColor() != kGreen);
        QVERIFY(db.errors.isEmpty());
    }
};

RUKNA_TEST_MAIN(TestSurplusScreens)
#include "test_surplus_screens.moc"
