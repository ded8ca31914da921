/*
 * Tests the member administration form, and the account-store calls behind it, on each backend a
 * data function lists. AddMembers seeds three accounts. AdminSession logs in as the operator,
 * builds and shows the form and can click one row. ClickAccount finds a row by store number and
 * checks that the CmdMobile button now shows that number. ScriptedDialogs answers the input,
 * message and yes/no dialogs a button raises and records what each one showed, so a test can
 * compare the dialogs seen with the rows read back through Account or TableState. Data functions
 * that pass EnforcedRow::With add the server-enforced backend; the password tests built on the
 * desk's own check leave it out.
 */
#include "accounts/account_store.h"
#include "accounts/form_store_data.h"
#include "accounts/load_account.h"
#include "accounts/member_store.h"
#include "accounts/password_hash.h"
#include "accounts/profile_store.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "support/database_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Numbers of this test alone: on a server-enforced marketplace deleting an account drops its
// login role, which is the whole server's.
const QString kPharmacy = QStringLiteral("1012340001");
// The warehouse account: type 2, governorate B and an empty address.
const QString kWarehouse = QStringLiteral("1123450001");
// A four-digit number that is no mobile number; its row can be clicked, but no button then acts on
// it (buttonsNeedAMobileNumberSelected).
const QString kNotMobile = QStringLiteral("4567");
// Shown when a type answer is refused; it is compared as is, so it must match the form's message
// character for character.
const QString kTypeMessage = QStringLiteral("القيمة الصيحة هي 1 للصيدلية و2 للمخزن");

// Three accounts in three governorates, so that the load order is fixed.
void AddMembers(TestDatabase& db) {
    // Six placeholders are bound per row, so the quotes in the pharmacy's address reach the table
    // unchanged and come back in the grid (listsEveryAccountInReverseOrder).
    const QString insert = QStringLiteral(
        "INSERT INTO duzozedomydata (storename, storeid, mohafaza, markaz, storetype, storeadress) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    // Governorate A sorts last in descending order, so this account lands in grid row 3.
    db.exec(insert, {QStringLiteral("صيدلية النور"), kPharmacy, QStringLiteral("A"),
                     QStringLiteral("a1"), 1, QStringLiteral("شارع 'النيل'")});
    // Governorate B puts this account in grid row 2, where its empty address shows as an empty
    // cell.
    db.exec(insert, {QStringLiteral("مخزن الامل"), kWarehouse, QStringLiteral("B"),
                     QStringLiteral("b1"), 2, QString()});
    // Governorate C puts this account in grid row 1, straight under the header.
    db.exec(insert, {QStringLiteral("رقم قديم"), kNotMobile, QStringLiteral("C"),
                     QStringLiteral("c1"), 1, QStringLiteral("x")});
}

// Finds the form's grid by its object name XXX; the result is dereferenced without a check.
FlexGrid& Grid(MemberAdministration& form) {
    return *form.findChild<FlexGrid*>(QStringLiteral("XXX"));
}

// After a row click the form writes the account number into the CmdMobile button's text, so an
// empty text means no account is selected.
QString Selection(MemberAdministration& form) {
    return form.findChild<QPushButton*>(QStringLiteral("CmdMobile"))->text();
}

// Clicks the row of the grid that shows the account, as the operator would.
void ClickAccount(MemberAdministration& form, const QString& storeid) {
    FlexGrid& grid = Grid(form);
    // TextMatrix row 0 is the header, so account rows start at 1.
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, 1) != storeid)
            continue;
        // The model has no header row, so grid row r is model row r - 1; for example, grid row 3
        // is model row 2.
        const QModelIndex cell = grid.model()->index(row - 1, 0);
        // Scrolling first keeps the cell inside the viewport, so visualRect gives a point the
        // click can hit.
        grid.scrollTo(cell);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        // Checks that the click reached the form and selected this very account.
        QCOMPARE(Selection(form), storeid);
        return;
    }
    // Reached only when no row from 1 on shows the number in column 1.
    QFAIL(qPrintable(QStringLiteral("no row for ") + storeid));
}

// The administration opened on the three accounts, one of them clicked when named.
struct AdminSession {
    // Login comes before the form is built because the form fills its grid when it is constructed,
    // as listsEveryAccountInReverseOrder shows without ever showing the form. The dialogs member
    // is already constructed when this body runs, so it is in place before the first click.
    explicit AdminSession(TestDatabase& db, const QString& clicked = {}) {
        AddMembers(db);
        db.logInAsOperator(TestOperator());
        // The optional lets the form be built in the body, after seeding and login.
        form.emplace();
        form->show();
        // The mouse clicks in ClickAccount need an exposed window with laid-out geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&*form));
        if (!clicked.isEmpty())
            ClickAccount(*form, clicked);
    }
    // Clicks a child of the form by its object name, for example CMDName.
    void click(const QString& button) { ClickNamed(*form, button); }

    std::optional<MemberAdministration> form;
    ScriptedDialogs dialogs;
};

// The column is pasted into the statement, so callers may pass an expression such as COUNT(*) or
// COALESCE(passhash, ''); the store number is bound. The result is text, for example "1" for a
// count.
QString Account(TestDatabase& db, const QString& column, const QString& storeid) {
    return db.value(QStringLiteral("SELECT %1 FROM duzozedomydata WHERE storeid = ?").arg(column),
                    {storeid});
}

// The rows of the table in one text, to show that nothing changed.
QString TableState(TestDatabase& db) {
    // Builds one line per account, ordered by storeid. storetype is cast so the whole
    // concatenation is text, and a null passhash becomes "-". Equal texts before and after an
    // action mean no column of any account changed.
    return db
        .column(QStringLiteral("SELECT storeid || '|' || storename || '|' || storeadress || '|' || "
                               "CAST(storetype AS VARCHAR(4)) || '|' || COALESCE(passhash, '-') "
                               "FROM duzozedomydata ORDER BY storeid"))
        .join(QLatin1Char('\n'));
}

// Adds one row per backend and case: the case's name and its texts, one per column.
void AddCaseRows(std::initializer_list<const char*> columns,
                 const std::vector<std::pair<const char*, QStringList>>& cases) {
    // The backend column comes first, then one column per name given.
    QTest::addColumn<QString>("backend");
    for (const char* column : columns)
        QTest::addColumn<QString>(column);
    // Every case is repeated for every backend, so n cases on b backends give n times b rows.
    for (const QString& backend : TestBackends(EnforcedRow::With)) {
        // Each value list is streamed in order, so it needs exactly one text per named column.
        for (const auto& [name, values] : cases) {
            // The row's name joins the backend and the case, for example a backend followed by ":
            // 3 characters refused".
            auto& row =
                QTest::newRow(qPrintable(backend + QStringLiteral(": ") + QLatin1String(name)))
                << backend;
            for (const QString& value : values)
                row << value;
        }
    }
}

} // namespace

class TestMemberAdmin : public QObject {
    Q_OBJECT
private slots:
    void listsEveryAccountInReverseOrder_data() { AddBackendRows(EnforcedRow::With); }
    // The form is never shown here: the constructor has already filled its grid.
    void listsEveryAccountInReverseOrder() {
        RUKNA_TEST_DATABASE(db);
        AddMembers(db);
        db.logInAsOperator(TestOperator());
        MemberAdministration form;
        FlexGrid& grid = Grid(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("تعديل بيانات المخازن"));
        // One header row plus the three accounts.
        QCOMPARE(grid.Rows(), 4);
        QCOMPARE(grid.Cols(), 6);
        const QStringList headers{QStringLiteral("الاسم"),    QStringLiteral("المحمول"),
                                  QStringLiteral("المحافظة"), QStringLiteral("المركز"),
                                  QStringLiteral("التصنيف"),  QStringLiteral("العنوان")};
        // Headers and widths are checked column by column, as the grid stores them.
        const QList<int> widths{2700, 1600, 1200, 1200, 800, 4500};
        for (int col = 0; col < 6; ++col) {
            QCOMPARE(grid.TextMatrix(0, col), headers[col]);
            QCOMPARE(grid.ColWidth(col), widths[col]);
        }
        // Governorate descending: the last account read stands at the top.
        QCOMPARE(grid.TextMatrix(1, 1), kNotMobile);
        // Row 2 holds the warehouse (governorate B). Its type shows as the text "2" and its empty
        // address as an empty cell.
        QCOMPARE(grid.TextMatrix(2, 0), QStringLiteral("مخزن الامل"));
        QCOMPARE(grid.TextMatrix(2, 4), QStringLiteral("2"));
        QCOMPARE(grid.TextMatrix(2, 5), QString());
        // Row 3 holds the pharmacy from governorate A, with its quoted address intact.
        QCOMPARE(grid.TextMatrix(3, 1), kPharmacy);
        QCOMPARE(grid.TextMatrix(3, 2), QStringLiteral("A"));
        QCOMPARE(grid.TextMatrix(3, 3), QStringLiteral("a1"));
        QCOMPARE(grid.TextMatrix(3, 5), QStringLiteral("شارع 'النيل'"));
        // Nothing is selected until a row is clicked.
        QVERIFY(Selection(form).isEmpty());
        QVERIFY(db.errors.isEmpty());
    }

    void emptyTableGivesTheHeaderOnly_data() { AddBackendRows(EnforcedRow::With); }
    void emptyTableGivesTheHeaderOnly() {
        RUKNA_TEST_DATABASE(db);
        db.logInAsOperator(TestOperator());
        MemberAdministration form;
        // With no accounts, the grid keeps its header row and nothing else.
        QCOMPARE(Grid(form).Rows(), 1);
        QCOMPARE(Grid(form).TextMatrix(0, 5), QStringLiteral("العنوان"));
    }

    // Without a clicked row, or with an account number that is not a mobile number,
    // no button asks anything or writes anything.
    void buttonsNeedAMobileNumberSelected_data() { AddBackendRows(EnforcedRow::With); }
    void buttonsNeedAMobileNumberSelected() {
        RUKNA_TEST_DATABASE(db);
        AdminSession session(db);
        ScriptedDialogs& dialogs = session.dialogs;
        // Snapshot taken before any click and compared at the end.
        const QString before = TableState(db);
        const QStringList buttons{QStringLiteral("CMDName"),     QStringLiteral("CMDAdress"),
                                  QStringLiteral("Command1"),    QStringLiteral("CMDDelete"),
                                  QStringLiteral("CMDPassword"), QStringLiteral("CmdMobile")};
        // First round: nothing is selected yet.
        for (const QString& button : buttons)
            session.click(button);
        // Second round: a number is selected, but it is kNotMobile.
        ClickAccount(*session.form, kNotMobile);
        for (const QString& button : buttons)
            session.click(button);
        // Neither round raises a modal, a message or a question.
        QVERIFY(dialogs.modals.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(TableState(db), before);
    }

    void renameKeepsNamesOfFourToTwelveCharacters_data() {
        // The pharmacy's current name, expected back whenever an answer is refused.
        const QString old = QStringLiteral("صيدلية النور");
        // Length counts only after outer blanks and invisible characters are dropped. "  ab'c  "
        // keeps four characters and is stored, while "   abc   " keeps three and is refused. Tabs,
        // no-break spaces or zero-width spaces alone leave nothing. Four dots pass on length yet
        // are refused.
        AddCaseRows(
            {"typed", "stored"},
            {{"3 characters refused", {QStringLiteral("ابج"), old}},
             {"13 characters refused", {QStringLiteral("1234567890123"), old}},
             {"4 characters stored", {QStringLiteral("ابجد"), QStringLiteral("ابجد")}},
             {"12 characters stored",
              {QStringLiteral("صيدلية الشفا"), QStringLiteral("صيدلية الشفا")}},
             {"blanks around dropped", {QStringLiteral("  ab'c  "), QStringLiteral("ab'c")}},
             {"3 characters inside blanks refused", {QStringLiteral("   abc   "), old}},
             {"9 tabs refused", {QString(9, QLatin1Char('\t')), old}},
             {"9 no-break spaces refused", {QString(9, QChar(0xA0)), old}},
             {"8 zero-width spaces refused", {QString(8, QChar(0x200B)), old}},
             {"dots refused", {QStringLiteral("...."), old}},
             {"override inside dropped",
              {QStringLiteral("\u00A0الشفا\u202Eء\u200B"), QStringLiteral("الشفاء")}}});
    }
    void renameKeepsNamesOfFourToTwelveCharacters() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        AdminSession session(db, kPharmacy);
        ScriptedDialogs& dialogs = session.dialogs;
        QString offered;
        // Handles the FFFIB name dialog: it records the text the dialog offers, replaces it with
        // the case's answer and confirms with LLLOK.
        dialogs.onModal(QStringLiteral("FFFIB"), [&](QDialog& dialog) {
            offered = dialog.findChild<QLineEdit*>(QStringLiteral("UserInput"))->text();
            dialog.findChild<QLineEdit*>(QStringLiteral("UserInput"))->setText(typed);
            ClickNamed(dialog, QStringLiteral("LLLOK"));
        });
        session.click(QStringLiteral("CMDName"));
        // The dialog opens on the stored name.
        QCOMPARE(offered, QStringLiteral("صيدلية النور"));
        QCOMPARE(Account(db, QStringLiteral("storename"), kPharmacy), stored);
        // Refused cases leave the old name, and only a stored change is followed by the Done
        // message.
        const bool changed = stored != QStringLiteral("صيدلية النور");
        QCOMPARE(dialogs.messages, changed ? QStringList{QStringLiteral("Done")} : QStringList{});
        // The list shows the accounts as they were when it opened.
        QCOMPARE(Grid(*session.form).TextMatrix(3, 0), QStringLiteral("صيدلية النور"));
        // The other account keeps its name, so the update reaches the clicked account alone.
        QCOMPARE(Account(db, QStringLiteral("storename"), kWarehouse),
                 QStringLiteral("مخزن الامل"));
    }

    void typeAcceptsOnlyOneOrTwo_data() {
        // The stored types as Account reads them back: the texts "1" and "2".
        const QString pharmacy = QStringLiteral("1");
        const QString warehouse = QStringLiteral("2");
        // Only a 2 changes the pharmacy's type; 0, 3, 1.5, a word and an empty answer all leave 1.
        // A 2 after leading blanks is taken even with text following it.
        AddCaseRows({"typed", "stored"},
                    {{"0", {QStringLiteral("0"), pharmacy}},
                     {"3", {QStringLiteral("3"), pharmacy}},
                     {"1.5", {QStringLiteral("1.5"), pharmacy}},
                     {"a word", {QStringLiteral("مخزن"), pharmacy}},
                     {"empty", {QString(), pharmacy}},
                     {"2", {QStringLiteral("2"), warehouse}},
                     {"2 with blanks and text", {QStringLiteral(" 2 مخزن"), warehouse}}});
    }
    void typeAcceptsOnlyOneOrTwo() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        AdminSession session(db, kPharmacy);
        ScriptedDialogs& dialogs = session.dialogs;
        // Queues the answer for the next input dialog, here the one Command1 opens.
        dialogs.answerInput(typed);
        session.click(QStringLiteral("Command1"));
        QCOMPARE(Account(db, QStringLiteral("storetype"), kPharmacy), stored);
        // A stored 2 gives Done; every other case gives kTypeMessage alone.
        const bool changed = stored == QStringLiteral("2");
        QCOMPARE(dialogs.messages, QStringList{changed ? QStringLiteral("Done") : kTypeMessage});
    }

    void addressIsStoredAsTypedUpToItsColumn_data() { AddBackendRows(EnforcedRow::With); }
    void addressIsStoredAsTypedUpToItsColumn() {
        RUKNA_TEST_DATABASE(db);
        AdminSession session(db, kPharmacy);
        ScriptedDialogs& dialogs = session.dialogs;
        QString offered;
        // The first round only reads the offered address and cancels.
        dialogs.onModal(QStringLiteral("FFFIB"), [&](QDialog& dialog) {
            offered = dialog.findChild<QLineEdit*>(QStringLiteral("UserInput"))->text();
            ClickNamed(dialog, QStringLiteral("LLLCancel"));
        });
        session.click(QStringLiteral("CMDAdress"));
        QCOMPARE(offered, QStringLiteral("شارع 'النيل'"));

        // 51 characters, one more than the longest stored, are refused with a message other than
        // Done.
        dialogs.answerInput(QString(51, QChar(u'ب')));
        session.click(QStringLiteral("CMDAdress"));
        QCOMPARE(Account(db, QStringLiteral("storeadress"), kPharmacy),
                 QStringLiteral("شارع 'النيل'"));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first() != QStringLiteral("Done"));

        // 50 characters with a blank on each side are trimmed to 50 and stored.
        const QString longest(50, QChar(u'ب'));
        dialogs.answerInput(QStringLiteral(" ") + longest + QStringLiteral(" "));
        session.click(QStringLiteral("CMDAdress"));
        QCOMPARE(Account(db, QStringLiteral("storeadress"), kPharmacy), longest);

        // An empty address is accepted and stores empty text, unlike a name.
        dialogs.answerInput(QString());
        session.click(QStringLiteral("CMDAdress"));
        QCOMPARE(Account(db, QStringLiteral("storeadress"), kPharmacy), QString());
        // mid(1) skips the refusal message; the 50-character answer and the empty answer each give
        // Done.
        QCOMPARE(dialogs.messages.mid(1),
                 (QStringList{QStringLiteral("Done"), QStringLiteral("Done")}));
        QVERIFY(db.errors.isEmpty());
    }

    // Cancel, closing the dialog from its frame and typing the cancel number all leave
    // the account as it was, even right after an answer that was stored.
    void cancelledDialogsChangeNothing_data() {
        // One case per button that opens the FFFIB input dialog.
        AddCaseRows({"button"}, {{"name", {QStringLiteral("CMDName")}},
                                 {"address", {QStringLiteral("CMDAdress")}},
                                 {"type", {QStringLiteral("Command1")}},
                                 {"password", {QStringLiteral("CMDPassword")}}});
    }
    void cancelledDialogsChangeNothing() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(QString, button);
        AdminSession session(db, kWarehouse);
        ScriptedDialogs& dialogs = session.dialogs;
        // A stored answer comes first: the warehouse's type becomes 1, so the cancels below follow
        // a successful write.
        dialogs.answerInput(QStringLiteral("1"));
        session.click(QStringLiteral("Command1"));
        QCOMPARE(Account(db, QStringLiteral("storetype"), kWarehouse), QStringLiteral("1"));

        // The cancels act on a different account.
        ClickAccount(*session.form, kPharmacy);
        const QString before = TableState(db);
        // Clears the Done of the type change, so only messages from the cancelled dialogs count.
        dialogs.messages.clear();
        // Three ways out in turn: the cancel button, closing from the frame, and typing 16711935,
        // which the form takes as a cancel.
        dialogs.cancelInput();
        session.click(button);
        dialogs.closeInput();
        session.click(button);
        dialogs.answerInput(QStringLiteral("16711935"));
        session.click(button);
        // One dialog from the type change plus three cancelled ones make four.
        QCOMPARE(dialogs.modals.count(QStringLiteral("FFFIB")), 4);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(TableState(db), before);
    }

    void deleteRemovesOnlyTheAccountRow_data() { AddBackendRows(EnforcedRow::With); }
    void deleteRemovesOnlyTheAccountRow() {
        RUKNA_TEST_DATABASE(db);
        // Gives the pharmacy one row in each of three other tables, which the delete must leave in
        // place.
        db.exec(QStringLiteral("INSERT INTO duzozedoopera (storeid, drugname) VALUES (?, 'x')"),
                {kPharmacy});
        db.exec(QStringLiteral("INSERT INTO duzozedobuy (storeid, drugname) VALUES (?, 'x')"),
                {kPharmacy});
        db.exec(QStringLiteral("INSERT INTO duzozedorawakid (storeid, drugname) VALUES (?, 'x')"),
                {kPharmacy});
        AdminSession session(db, kPharmacy);
        ScriptedDialogs& dialogs = session.dialogs;

        // A No answer asks the question but keeps the account.
        dialogs.answerYesNo(false);
        session.click(QStringLiteral("CMDDelete"));
        // The question names the account between line breaks.
        QCOMPARE(dialogs.questions,
                 QStringList{QStringLiteral("هل تود بالفعل حذف\nصيدلية النور\n")});
        // Account returns the count as text.
        QCOMPARE(Account(db, QStringLiteral("COUNT(*)"), kPharmacy), QStringLiteral("1"));

        // A Yes answer removes the pharmacy's row.
        dialogs.answerYesNo(true);
        session.click(QStringLiteral("CMDDelete"));
        QCOMPARE(Account(db, QStringLiteral("COUNT(*)"), kPharmacy), QStringLiteral("0"));
        // The two other accounts remain.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedomydata")),
                 QStringLiteral("2"));
        // The rows in the other tables keep their count of one.
        for (const QString& table : {QStringLiteral("duzozedoopera"), QStringLiteral("duzozedobuy"),
                                     QStringLiteral("duzozedorawakid")})
            QCOMPARE(
                db.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE storeid = ?").arg(table),
                         {kPharmacy}),
                QStringLiteral("1"));
        // A delete shows no Done message.
        QVERIFY(dialogs.messages.isEmpty());
        // The grid still shows the deleted pharmacy in row 3, as it was when the form opened.
        QCOMPARE(Grid(*session.form).TextMatrix(3, 1), kPharmacy);
        QVERIFY(db.errors.isEmpty());
    }

    // Passwords are checked by the desk here; on a server-enforced marketplace the server
    // checks each member's login (operatorSetsAMembersLogin).
    void deletedMemberComesBackAsNewPharmacy_data() { AddBackendRows(); }
    void deletedMemberComesBackAsNewPharmacy() {
        RUKNA_TEST_DATABASE(db);
        AddMembers(db);
        // A password is set first, so the test can show that the delete drops it.
        QVERIFY(SetMemberPassword(DbConnection(), kWarehouse, QStringLiteral("old secret")));
        // After the delete the number has no account at all.
        QVERIFY(DeleteMember(DbConnection(), kWarehouse));
        QCOMPARE(ReadPasswordState(DbConnection(), kWarehouse),
                 std::optional(PasswordState::NoAccount));
        // The login registers the number again with the password the member types.
        QCOMPARE(SetFirstPassword(DbConnection(), kWarehouse, QStringLiteral("new secret"),
                                  HashPassword(QStringLiteral("new secret"))),
                 LoginCheck::Admitted);
        // Reloaded, the number is a fresh pharmacy: type 1, an empty name and an incomplete
        // profile.
        QVERIFY(LoadAccount(kWarehouse));
        QCOMPARE(CurrentAccount.storetype, 1);
        QCOMPARE(CleanText(CurrentAccount.storename.text()), QString());
        QVERIFY(!CurrentAccount.profileComplete());
        // The old password no longer admits.
        QCOMPARE(CheckPassword(DbConnection(), kWarehouse, QStringLiteral("old secret")),
                 LoginCheck::WrongPassword);
        // CurrentAccount still holds the account LoadAccount filled; blanking it keeps that
        // account from reaching later code in the run.
        CurrentAccount.blank();
        QVERIFY(db.errors.isEmpty());
    }

    // A read that fails is told apart from one that finds nothing, and reported once. The
    // account reads behind the desk's own password check stay off the server-enforced row.
    void failedReadIsNoEmptyList_data() { AddBackendRows(); }
    void failedReadIsNoEmptyList() {
        RUKNA_TEST_DATABASE(db);
        // Against an empty table each read succeeds with nothing: an engaged result holding an
        // empty list, or an empty account or profile.
        const auto none = ListMembers(DbConnection());
        QVERIFY(none && none->empty());
        const auto noAccount = ReadAccount(DbConnection(), kWarehouse);
        QVERIFY(noAccount && !*noAccount);
        const auto noProfile = ReadProfile(DbConnection(), kWarehouse);
        QVERIFY(noProfile && !*noProfile);
        // Dropping the table makes every read below fail.
        db.exec(QStringLiteral("DROP TABLE duzozedomydata"));
        // A failed read yields an empty result and adds exactly one error, so four failing calls
        // leave four errors.
        QVERIFY(!ListMembers(DbConnection()));
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(!ReadAccount(DbConnection(), kWarehouse));
        QCOMPARE(db.errors.size(), 2);
        QVERIFY(!ReadProfile(DbConnection(), kWarehouse));
        QCOMPARE(db.errors.size(), 3);
        QVERIFY(!ReadPasswordState(DbConnection(), kWarehouse));
        QCOMPARE(db.errors.size(), 4);
    }

    // The desk's own password check; the server-enforced row has operatorSetsAMembersLogin.
    void operatorSetsAPassword_data() { AddBackendRows(); }
    void operatorSetsAPassword() {
        RUKNA_TEST_DATABASE(db);
        AdminSession session(db, kPharmacy);
        ScriptedDialogs& dialogs = session.dialogs;
        // The five characters "12345" are refused with a message, and no hash is written.
        dialogs.answerInput(QStringLiteral("12345"));
        session.click(QStringLiteral("CMDPassword"));
        QCOMPARE(Account(db, QStringLiteral("COALESCE(passhash, '')"), kPharmacy), QString());
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first() != QStringLiteral("Done"));

        // A password with a quote and Arabic letters is stored.
        dialogs.answerInput(QStringLiteral("كلمة سر'6"));
        session.click(QStringLiteral("CMDPassword"));
        QCOMPARE(dialogs.messages.last(), QStringLiteral("Done"));
        // CheckPassword admits the new password and turns away the refused one.
        QCOMPARE(CheckPassword(DbConnection(), kPharmacy, QStringLiteral("كلمة سر'6")),
                 LoginCheck::Admitted);
        QCOMPARE(CheckPassword(DbConnection(), kPharmacy, QStringLiteral("12345")),
                 LoginCheck::WrongPassword);
        // The warehouse still has no hash.
        QCOMPARE(Account(db, QStringLiteral("COALESCE(passhash, '')"), kWarehouse), QString());
        QVERIFY(db.errors.isEmpty());
    }

    // On a server-enforced marketplace the operator's new password is the member's login
    // password on the server, sent as a verifier; no one else may set it.
    void operatorSetsAMembersLogin() {
        // Runs only on the enforced-postgres backend and has no data function.
        RUKNA_TEST_DATABASE_OF(db, QStringLiteral("enforced-postgres"));
        const QString number = QStringLiteral("1077770001");
        const ActingMember member{number, QStringLiteral("صيدلية"), QStringLiteral("القاهرة"),
                                  QStringLiteral("m"), 1};
        db.as(member);
        const QString password = QStringLiteral("كلمة سر'6");
        // Opens a gateway with the member's login and the given password. The error sink discards
        // errors, so failed logins add nothing to db.errors.
        const auto logsIn = [&](const QString& withPassword) {
            ConnectionSettings login = db.loginOf(member);
            login.password = withPassword;
            Gateway gateway(login, QStringLiteral("member_login"));
            gateway.setErrorSink([](const QString&) {});
            return gateway.open();
        };
        // Another member may not; the operator may.
        const ActingMember other{QStringLiteral("1077770002"), QStringLiteral("x"),
                                 QStringLiteral("القاهرة"), QStringLiteral("m"), 1};
        // Another member's attempt fails and is reported once, and the password does not yet open
        // a login.
        QVERIFY(!SetMemberPassword(db.as(other), number, password));
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(!logsIn(password));
        // The operator's call succeeds; afterwards the new password logs in and the member's
        // earlier login password no longer does.
        QVERIFY(SetMemberPassword(db.asOperator(TestOperator()), number, password));
        QVERIFY(logsIn(password));
        QVERIFY(!logsIn(db.loginOf(member).password));
        // No hash is written in the table on this backend.
        QCOMPARE(Account(db, QStringLiteral("COALESCE(passhash, '')"), number), QString());
    }

    // A failed write is reported by the gateway and not followed by "Done".
    void failedWriteIsNotReportedAsDone_data() { AddBackendRows(EnforcedRow::With); }
    void failedWriteIsNotReportedAsDone() {
        RUKNA_TEST_DATABASE(db);
        AdminSession session(db, kPharmacy);
        ScriptedDialogs& dialogs = session.dialogs;
        // The table is dropped after the form has loaded, so only the write fails.
        db.exec(QStringLiteral("DROP TABLE duzozedomydata"));
        dialogs.answerInput(QStringLiteral("اسم جديد"));
        session.click(QStringLiteral("CMDName"));
        // The gateway reports one error, and no Done follows.
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(dialogs.messages.isEmpty());
    }
};

RUKNA_TEST_MAIN(TestMemberAdmin)
#include "test_member_admin.moc"
