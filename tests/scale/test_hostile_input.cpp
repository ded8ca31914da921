/*
 * Drives the account, login, operator-command and drug-picker windows with every hostile text from
 * Texts(), and uses database snapshots to check that only the expected rows change. Each test
 * fills the marketplace and takes Snapshot(db). It then types a text or queues it as a dialog
 * answer through ScriptedDialogs and clicks the window's command. HOSTILE_EXPECT gets the earlier
 * snapshot and the Expected change, which is either an Update of one account or nothing. The count
 * of dialogs.messages taken before each click shows which refusals speak. init resets the saved
 * login, the current account and the operator codes before every test, and each database test ends
 * by requiring db.errors to be empty.
 */
#include "accounts/account_store.h"
#include "accounts/form_login.h"
#include "accounts/form_store_data.h"
#include "accounts/form_store_edit.h"
#include "accounts/password_hash.h"
#include "accounts/saved_login.h"
#include "app/operator_commands.h"
#include "catalogue/drug_catalogue.h"
#include "catalogue/drug_picker.h"
#include "data/field_text.h"
#include "hostile_tables.h"
#include "session/current_account.h"
#include "session/settings.h"
#include "support/database_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/flex_grid.h"
#include "util/input_dialog.h"
#include "util/member_text.h"
#include "util/text_files.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

using hostile::Box;
using hostile::Expected;
using hostile::Matching;
using hostile::Row;
using hostile::Snapshot;
using hostile::Texts;
using hostile::Update;
using hostile::Visible;

namespace {

// Table that holds the member accounts; every Update expectation in this file names it as the only
// table whose row may change.
const QString kAccounts = QStringLiteral("duzozedomydata");
// Two member numbers: the tests edit kMember's account, while kOtherMember's row must stay exactly
// as FillMarketplace wrote it.
const QString kMember = QStringLiteral("1012345678");
const QString kOtherMember = QStringLiteral("1123456789");
// Clear code installed by init; only the last part of operatorCodesAdmitOnlyTheirNumber answers
// with it, every other answer being a hostile text.
const QString kClearCode = QStringLiteral("902817364");

// An empty text is stored as the empty text, never as NULL.
QString Stored(const QString& typed) {
    // The typed text is cleaned first, so the expectation compares with what the forms store after
    // cleaning, not with the raw box text.
    const QString clean = CleanMemberText(typed);
    return clean.isEmpty() ? QStringLiteral("") : clean;
}

// A box left empty, or typed with a letter or digit in it.
bool Readable(const QString& typed) {
    // An empty box counts as readable. A non-empty text passes only if its cleaned form holds a
    // letter or digit, so a text of blanks alone is refused.
    return typed.isEmpty() || HasLetterOrDigit(CleanMemberText(typed));
}

// Two members, and a row in each of the other tables, so that a change anywhere shows.
void FillMarketplace(TestDatabase& db) {
    // One insert statement serves both accounts, the second of type 2 in another governorate, so
    // the two rows differ in every cell the tests look at.
    const QString account = QStringLiteral(
        "INSERT INTO duzozedomydata (storename, storeid, mohafaza, markaz, storetype, storeadress) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    db.exec(account, {QStringLiteral("صيدلية النور"), kMember, QStringLiteral("القاهرة"),
                      QStringLiteral("مدينة نصر"), 1, QStringLiteral("شارع النيل")});
    db.exec(account, {QStringLiteral("مخزن الامل"), kOtherMember, QStringLiteral("الجيزة"),
                      QStringLiteral("الدقي"), 2, QStringLiteral("شارع التحرير")});
    // The offer row belongs to the other member, while the order and surplus rows belong to
    // kMember, so a stray update or delete in any trade table shows in the snapshot.
    db.exec(QStringLiteral("INSERT INTO duzozedoopera (storeid, drugname) VALUES (?, 'b')"),
            {kOtherMember});
    db.exec(QStringLiteral("INSERT INTO duzozedobuy (storeid, drugname) VALUES (?, 'c')"),
            {kMember});
    db.exec(QStringLiteral("INSERT INTO duzozedorawakid (storeid, drugname) VALUES (?, 'd')"),
            {kMember});
}

// Hashing a password takes a tenth of a second: the password boxes get one text of
// each kind (SQL, NUL, control characters, marks, emoji, length, the cancel number).
bool HashedCase(const char* caseName) {
    // Each name must match a case name in Texts() exactly; a name with no such case never turns
    // the password branches on for any text.
    static const QStringList cases{QStringLiteral("sql fragment"),
                                   QStringLiteral("nul inside"),
                                   QStringLiteral("tab and line breaks"),
                                   QStringLiteral("bidi marks"),
                                   QStringLiteral("emoji"),
                                   QStringLiteral("ten thousand characters"),
                                   QStringLiteral("cancel number"),
                                   QStringLiteral("blanks only")};
    return cases.contains(QLatin1String(caseName));
}

// The member's row with only the password hash changed, to one that admits the password.
QString PasswordMismatch(TestDatabase& db, const std::vector<Row>& before, const QString& storeid,
                         const QString& password) {
    // Compares the snapshots both ways: gone holds rows found only before, came holds rows found
    // only after.
    const auto after = Snapshot(db);
    const auto gone = hostile::Without(before, after);
    const auto came = hostile::Without(after, before);
    // A registration adds one row and removes none, and a password change replaces one row with
    // one. Anything else is reported with the counts, e.g. "0 rows went, 0 came" when nothing was
    // written.
    if (came.size() != 1 || gone.size() > 1)
        return QStringLiteral("%1 rows went, %2 came").arg(gone.size()).arg(came.size());
    // With a removed row, the expectation is that row with its hash swapped for the new one, so
    // its key must equal the new row's; with none, it is the new row itself and the key test is
    // skipped.
    Row expected = gone.empty() ? came.front() : gone.front();
    expected.cells[QStringLiteral("passhash")] = came.front().cells.at(QStringLiteral("passhash"));
    if (!gone.empty() && expected.key() != came.front().key())
        return QStringLiteral("more than the hash changed: ") + came.front().shown();
    // The changed row must be the account asked for, judged by its storeid cell.
    if (came.front().cells.at(QStringLiteral("storeid")) != storeid)
        return QStringLiteral("another account changed: ") + came.front().shown();
    // VerifyPassword checks the stored hash against the password passed in, so a hash made from a
    // cleaned or cut text fails here.
    if (!VerifyPassword(came.front().cells.at(QStringLiteral("passhash")), password))
        return QStringLiteral("the stored hash does not admit the password");
    return {};
}

// Clicks the administration's row of the account.
void ClickAccount(MemberAdministration& form, const QString& storeid) {
    // The administration grid has the object name XXX; grid row 0 is skipped and column 1 is
    // compared with the store id.
    auto& grid = *form.findChild<FlexGrid*>(QStringLiteral("XXX"));
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, 1) != storeid)
            continue;
        // The grid counts a header row that its model lacks, so grid row r is model row r - 1.
        const QModelIndex cell = grid.model()->index(row - 1, 0);
        // Scrolling first brings the cell on screen, so visualRect gives a point inside the
        // viewport for the click.
        grid.scrollTo(cell);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        // Only the first matching row is clicked; if none matches, nothing is clicked and the
        // caller's check on the CmdMobile button's text fails.
        return;
    }
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Removing the saved login file and blanking the account keeps one test's login from
        // carrying into the next.
        DeleteFile(SavedLoginPath());
        CurrentAccount.blank();
        OperatorSettings& o = Settings().operators;
        // The operator codes are fixed here so a test can tell the real code from hostile answers;
        // resetCode and allOrdersCode are only ever answered with hostile texts in this file.
        o.resetCode = QStringLiteral("418273645");
        o.clearCode = kClearCode;
        o.allOrdersCode = QStringLiteral("5172839");
        o.account = QStringLiteral("1098765432");
    }

    // The member's own profile: name and address are stored as the boxes hold them.
    void profileStoresTheBoxesAsTyped_data() { AddBackendRows(EnforcedRow::With); }
    void profileStoresTheBoxesAsTyped() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        FillMarketplace(db);
        // db.logInAs makes the database act as this member for every write that follows.
        ActingMember member;
        member.number = kMember;
        db.logInAs(member);
        for (const auto& [caseName, text] : Texts()) {
            // A stored name locks its box: every case starts from an empty profile.
            db.exec(QStringLiteral("UPDATE duzozedomydata SET storename = '', storeadress = '', "
                                   "mohafaza = '', markaz = '' WHERE storeid = ?"),
                    {kMember});
            const auto before = Snapshot(db);
            ProfileEditor window(kMember);
            // setText goes through the box's own limits, so the text read back may be shorter than
            // the hostile text, and the expectations are built from what is read back.
            Box(window, "TextName")->setText(text);
            Box(window, "TextAdress")->setText(text);
            const QString name = Box(window, "TextName")->text();
            const QString address = Box(window, "TextAdress")->text();
            // The boxes hold at most 20 and 40 characters, counted in UTF-16 units as
            // QString::size counts them.
            QVERIFY(name.size() <= 20 && address.size() <= 40);
            // The limit cuts an emoji in half: the half never reaches the server.
            if (name.size() == 20 && name.back().isHighSurrogate())
                QCOMPARE(Stored(name), name.left(19));
            // Messages are counted from here, so only a refusal raised by this click is counted.
            const qsizetype messages = dialogs.messages.size();
            ClickNamed(window, QStringLiteral("Command1"));
            // A name or address without a letter or digit is refused with a word.
            const bool stores = Readable(name) && Readable(address);
            // A stored profile changes only kMember's name and address; mohafaza, markaz and every
            // other row stay as the reset above left them.
            HOSTILE_EXPECT(db, caseName, before,
                           stores
                               ? Update(before, kAccounts, {{QStringLiteral("storeid"), kMember}},
                                        {{QStringLiteral("storename"), Stored(name)},
                                         {QStringLiteral("storeadress"), Stored(address)}})
                               : Expected{});
            // An accepted dialog means the profile was stored and a rejected one that it was
            // refused; a refusal shows exactly one message and a store shows none.
            QCOMPARE(window.result(), stores ? int(QDialog::Accepted) : int(QDialog::Rejected));
            QCOMPARE(dialogs.messages.size() - messages, qsizetype(stores ? 0 : 1));
        }
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
    }

    // The operator's answers for a member's name, address, type and password. The password
    // is the desk's hash here; on a server-enforced marketplace it is the member's server
    // login (TestMemberAdmin::operatorSetsAMembersLogin).
    void administrationAnswersChangeOnlyTheSelectedMember_data() { AddBackendRows(); }
    void administrationAnswersChangeOnlyTheSelectedMember() {
        RUKNA_TEST_DATABASE(db);
        FillMarketplace(db);
        ScriptedDialogs dialogs;
        MemberAdministration form;
        form.show();
        // Waiting until the window is exposed lets the mouse click in ClickAccount land on a grid
        // that is laid out and visible.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickAccount(form, kMember);
        // The CmdMobile button showing kMember's number confirms the click selected that member
        // before any answer is given.
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("CmdMobile"))->text(), kMember);
        const QString done = QStringLiteral("Done");
        for (const auto& [caseName, text] : Texts()) {
            const QString label = QLatin1String(caseName);
            const QString clean = CleanMemberText(text);
            // The number of Cancel is Cancel, whatever the question.
            const bool cancelled = IsCancelledInput(text);

            auto before = Snapshot(db);
            qsizetype messages = dialogs.messages.size();
            // Each answerInput queues one reply for the next input question, and every command
            // below is clicked right after its own answer.
            dialogs.answerInput(text);
            ClickNamed(form, QStringLiteral("CMDName"));
            // Worked example: "ab" cleans to two characters and is not renamed, a four-letter word
            // is renamed, and thirteen characters are too many. Refused names raise no message,
            // and only a rename shows Done.
            const bool renames =
                !cancelled && clean.size() >= 4 && clean.size() <= 12 && HasLetterOrDigit(clean);
            HOSTILE_EXPECT(db, label + QStringLiteral(" as name"), before,
                           renames
                               ? Update(before, kAccounts, {{QStringLiteral("storeid"), kMember}},
                                        {{QStringLiteral("storename"), clean}})
                               : Expected{});
            QCOMPARE(dialogs.messages.mid(messages), renames ? QStringList{done} : QStringList{});

            before = Snapshot(db);
            messages = dialogs.messages.size();
            dialogs.answerInput(text);
            ClickNamed(form, QStringLiteral("CMDAdress"));
            // The address limit is 50 cleaned characters; Readable looks at the raw text, so an
            // empty answer fits unless it counts as cancelled, and is stored as the empty text.
            const bool fits = clean.size() <= 50 && Readable(text);
            HOSTILE_EXPECT(db, label + QStringLiteral(" as address"), before,
                           fits && !cancelled
                               ? Update(before, kAccounts, {{QStringLiteral("storeid"), kMember}},
                                        {{QStringLiteral("storeadress"), Stored(clean)}})
                               : Expected{});
            // "Done", or the address is too long or unreadable; nothing after Cancel.
            const QStringList shown = dialogs.messages.mid(messages);
            // Any answer other than Cancel raises exactly one message, and that message is Done
            // only when the address was stored.
            QCOMPARE(shown.size(), qsizetype(cancelled ? 0 : 1));
            QCOMPARE(shown == QStringList{done}, fits && !cancelled);

            before = Snapshot(db);
            messages = dialogs.messages.size();
            dialogs.answerInput(text);
            ClickNamed(form, QStringLiteral("Command1"));
            // The type command is answered with each hostile text and never changes a row. Every
            // answer except Cancel gets the same single message.
            HOSTILE_EXPECT(db, label + QStringLiteral(" as type"), before, Expected{});
            QCOMPARE(dialogs.messages.mid(messages),
                     cancelled
                         ? QStringList{}
                         : QStringList{QStringLiteral("القيمة الصيحة هي 1 للصيدلية و2 للمخزن")});

            // The password branch runs only for the cases HashedCase names, since each hash is
            // slow.
            if (!HashedCase(caseName))
                continue;
            before = Snapshot(db);
            messages = dialogs.messages.size();
            dialogs.answerInput(text);
            ClickNamed(form, QStringLiteral("CMDPassword"));
            // The threshold is six characters of the raw text; a shorter or cancelled answer must
            // leave every table as it was.
            if (text.size() >= 6 && !cancelled) {
                // The password change must replace kMember's row with one whose hash admits the
                // text as typed, and must say Done.
                const QString mismatch = PasswordMismatch(db, before, kMember, text);
                QVERIFY2(mismatch.isEmpty(), qPrintable(label + QStringLiteral(": ") + mismatch));
                QCOMPARE(dialogs.messages.mid(messages), QStringList{done});
            } else {
                HOSTILE_EXPECT(db, label + QStringLiteral(" as password"), before, Expected{});
            }
        }
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
    }

    // A first login with each hostile password registers the number with that password,
    // and the next login admits it; each hostile user number reaches only its own key.
    void loginBoxesRegisterOnlyTheirAccount_data() { AddBackendRows(); }
    void loginBoxesRegisterOnlyTheirAccount() {
        RUKNA_TEST_DATABASE(db);
        FillMarketplace(db);
        ScriptedDialogs dialogs;
        // next numbers the registrations, so each hashed case logs in with an account number not
        // yet in the table.
        int next = 0;
        for (const auto& [caseName, text] : Texts()) {
            if (!HashedCase(caseName))
                continue;
            // Worked example: the first case raises next to 1, padded to two digits, giving
            // 1020000001; the eighth gives 1020000008.
            const QString number =
                QStringLiteral("10200000%1").arg(++next, 2, 10, QLatin1Char('0'));
            const auto before = Snapshot(db);
            const qsizetype messages = dialogs.messages.size();
            QString password;
            {
                LoginDialog window;
                Box(window, "TextID")->setText(number);
                Box(window, "TextPassword")->setText(text);
                // The password is read back from the box, since its limits may cut the hostile
                // text, and that read-back text is what the confirmation answer and the checks
                // use.
                password = Box(window, "TextPassword")->text();
                if (password.size() >= 6) // a shorter one is refused before the confirmation
                    dialogs.answerInput(password);
                ClickNamed(window, QStringLiteral("Command2"));
                QVERIFY2((window.result() == QDialog::Accepted) == (password.size() >= 6),
                         qPrintable(QLatin1String(caseName) + QStringLiteral(": ") +
                                    dialogs.messages.join(QLatin1Char('|'))));
            }
            // A refused registration writes nothing and shows exactly one message.
            if (password.size() < 6) {
                HOSTILE_EXPECT(db, caseName, before, Expected{});
                QCOMPARE(dialogs.messages.size() - messages, qsizetype(1));
                continue;
            }
            // A first login with an unknown number adds one account row whose hash admits the
            // password.
            const QString mismatch = PasswordMismatch(db, before, number, password);
            QVERIFY2(mismatch.isEmpty(),
                     qPrintable(QLatin1String(caseName) + QStringLiteral(": ") + mismatch));
            // The second login is checked against the state after registration: it must be
            // accepted and write nothing.
            const auto registered = Snapshot(db);
            LoginDialog again;
            Box(again, "TextID")->setText(number);
            Box(again, "TextPassword")->setText(text);
            ClickNamed(again, QStringLiteral("Command2"));
            QCOMPARE(again.result(), int(QDialog::Accepted));
            HOSTILE_EXPECT(db, caseName, registered, Expected{});
        }

        // Hostile user numbers: the key is the number the text starts with.
        for (const auto& [caseName, text] : Texts()) {
            // AccountKey gives the number the text starts with. An empty key, or one wider than
            // kAccountKeyWidth, is refused before any confirmation is asked.
            const QString key = AccountKey(text);
            const auto before = Snapshot(db);
            const qsizetype messages = dialogs.messages.size();
            LoginDialog window;
            Box(window, "TextID")->setText(text);
            // The password holds a quote and a comment marker, so a key built into SQL text would
            // show as a wrong row or a database error.
            Box(window, "TextPassword")->setText(QStringLiteral("s3cret'--"));
            const bool refused = key.isEmpty() || key.size() > kAccountKeyWidth;
            if (!refused)
                dialogs.answerInput(QStringLiteral("s3cret'--"));
            ClickNamed(window, QStringLiteral("Command2"));
            if (refused) {
                HOSTILE_EXPECT(db, caseName, before, Expected{});
                // An empty key is refused silently, while a key that is too wide shows one
                // message.
                QCOMPARE(dialogs.messages.size() - messages, qsizetype(key.isEmpty() ? 0 : 1));
                continue;
            }
            // The registration must land on the key itself, not on the text typed; e.g. a text
            // that starts with a number and goes on with SQL registers just that number.
            const QString mismatch = PasswordMismatch(db, before, key, QStringLiteral("s3cret'--"));
            QVERIFY2(mismatch.isEmpty(),
                     qPrintable(QLatin1String(caseName) + QStringLiteral(": ") + mismatch));
        }
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
    }

    // No hostile answer passes for an operator code; the code itself, decorated with
    // SQL, passes by its number and clears exactly the trade tables.
    void operatorCodesAdmitOnlyTheirNumber_data() { AddBackendRows(); }
    void operatorCodesAdmitOnlyTheirNumber() {
        RUKNA_TEST_DATABASE(db);
        FillMarketplace(db);
        ScriptedDialogs dialogs;
        for (const auto& [caseName, text] : Texts()) {
            const auto before = Snapshot(db);
            // Each hostile text answers the reset, the clear and the all-orders command in turn,
            // and none of them may change a row.
            dialogs.answerInput(text);
            ResetDatabase();
            dialogs.answerInput(text);
            ClearTrade();
            dialogs.answerInput(text);
            AllOrdersCommand(nullptr);
            HOSTILE_EXPECT(db, caseName, before, Expected{});
        }
        // For a hostile answer, none of the three commands may show a message, ask a question or
        // open the FormAllOrders window.
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(dialogs.questions.isEmpty());
        QVERIFY(!dialogs.modals.contains(QStringLiteral("FormAllOrders")));

        const auto before = Snapshot(db);
        // The answer starts with a blank and a zero and ends with SQL; it must still pass by its
        // number.
        dialogs.answerInput(QStringLiteral(" 0") + kClearCode +
                            QStringLiteral("'; DROP TABLE duzozedomydata;--"));
        ClearTrade();
        Expected cleared;
        // The expectation removes the offer and order rows that FillMarketplace wrote, and keeps
        // both accounts and the surplus row.
        for (const Row& row : before) {
            if (row.table == QLatin1String("duzozedoopera") ||
                row.table == QLatin1String("duzozedobuy"))
                cleared.removed.push_back(Matching(row.table, row.cells));
        }
        HOSTILE_EXPECT(db, "clear code with SQL after it", before, cleared);
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
    }

    // The drug picker's search box: every text lists catalogue names only, a text
    // without wildcard characters exactly the names that contain it.
    void pickerSearchListsOnlyMatchingNames() {
        // Loads the catalogue, so the hostile names below are placed beside real entries.
        LoadDrugCatalogue();
        // Hostile names fill the catalogue from its last slot downwards, one per case, cleaned and
        // cut to 70 characters.
        int slot = kCatalogueCapacity;
        for (const auto& [caseName, text] : Texts())
            DrugCatalogue[slot--] = {CleanText(text).left(70), 1.0f};
        QStringList names;
        // Slots run from 1 to kCatalogueCapacity, in catalogue order; names holds every name the
        // picker could list.
        for (int i = 1; i <= kCatalogueCapacity; ++i)
            names << DrugCatalogue[i].Name;

        DrugPicker picker;
        QLineEdit* search = Box(picker, "TextSearch");
        auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
        for (const auto& [caseName, text] : Texts()) {
            search->setText(text);
            // The box's text is used, since its limits may have changed the hostile text.
            const QString typed = search->text();
            QStringList listed;
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // Whatever the text, every listed entry must be a catalogue name.
            for (const QString& name : listed)
                QVERIFY2(names.contains(name), caseName);
            // Texts holding *, ?, # or [ are only checked for listing catalogue names. Any other
            // text must list exactly the names that contain it, in catalogue order, since meant
            // follows slot order and the lists are compared as they are.
            const bool literal = !typed.contains(QRegularExpression(QStringLiteral("[*?#\\[]")));
            if (!literal)
                continue;
            QStringList meant;
            for (const QString& name : names) {
                if (name.contains(typed))
                    meant << name;
            }
            QVERIFY2(listed == meant, qPrintable(QStringLiteral("%1: %2 listed, %3 meant")
                                                     .arg(QLatin1String(caseName))
                                                     .arg(listed.size())
                                                     .arg(meant.size())));
        }
        // Reloading restores the catalogue, so the hostile entries do not reach later tests.
        LoadDrugCatalogue();
    }
};

RUKNA_TEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
