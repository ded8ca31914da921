/*
 * Tests for the operator commands: reset the database, clear trade, see all orders, administer
 * members, download the latest version and correct unreadable letters. Every dialog goes through
 * ScriptedDialogs. It answers the code box and the yes/no questions, and records modal windows,
 * questions and messages; "FFFIB" is the code box. init writes the operator settings into the
 * shared Settings before each test. cleanup puts the clock back after the tests that fixed it with
 * SetClock. The database tests run once per backend row. They put one row in each of the four
 * tables and judge a command by the row counts Counts returns.
 */
#include "app/form_main.h"
#include "app/operator_commands.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "session/settings.h"
#include "support/database_fixture.h"
#include "support/keyboard.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/clock.h"

#include <QScopeGuard>
#include <QSqlRecord>

namespace {

const QString kResetCode = QStringLiteral("418273645");
const QString kClearCode = QStringLiteral("902817364");
const QString kAllOrdersCode = QStringLiteral("5172839");
const QString kOperator = QStringLiteral("1098765432");

// The operator settings of every test, and nobody logged in.
void SetOperatorSettings() {
    // Settings() is shared by every test, so a test that clears a code or the page would change
    // later tests. init writes the values again before each one.
    OperatorSettings& o = Settings().operators;
    o.resetCode = kResetCode;
    o.clearCode = kClearCode;
    o.allOrdersCode = kAllOrdersCode;
    o.account = kOperator;
    o.downloadPage = QStringLiteral("https://rukna.example/latest");
    CurrentAccount.blank();
}

// Each of the four tables gets one row, so kFull is the starting state, and a command's effect
// shows as which counts dropped to 0.
void FillEveryTable(TestDatabase& db) {
    db.exec(QStringLiteral(
        "INSERT INTO duzozedomydata (storeid, storename) VALUES ('1012345678', 'a')"));
    db.exec(
        QStringLiteral("INSERT INTO duzozedoopera (storeid, drugname) VALUES ('1112345678', 'b')"));
    db.exec(
        QStringLiteral("INSERT INTO duzozedobuy (storeid, drugname) VALUES ('1012345678', 'c')"));
    db.exec(QStringLiteral(
        "INSERT INTO duzozedorawakid (storeid, drugname) VALUES ('1012345678', 'd')"));
}

QString Count(TestDatabase& db, const QString& table) {
    return db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

// The counts come in a fixed order: member data, offers, orders, surplus. The expected lists below
// follow the same order.
QStringList Counts(TestDatabase& db) {
    return {Count(db, QStringLiteral("duzozedomydata")), Count(db, QStringLiteral("duzozedoopera")),
            Count(db, QStringLiteral("duzozedobuy")), Count(db, QStringLiteral("duzozedorawakid"))};
}

const QStringList kFull{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                        QStringLiteral("1")};

} // namespace

class TestOperatorCommands : public QObject {
    Q_OBJECT
private slots:
    void init() { SetOperatorSettings(); }
    void cleanup() { SetClock({}); }

    // How the operator may type a code, and what must never pass for it.
    void codeIsComparedByItsNumber_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << kClearCode << kClearCode << true;
        // Typed text is compared with the code as a number. Leading blanks, a leading zero and
        // text after the digits still match. A neighbouring number, the other command's code and
        // an empty answer do not.
        QTest::newRow("blanks, leading zero, trailing text")
            << kClearCode << QStringLiteral("  0") + kClearCode + QStringLiteral("#x") << true;
        QTest::newRow("another number") << kClearCode << QStringLiteral("902817365") << false;
        QTest::newRow("the reset code") << kClearCode << kResetCode << false;
        QTest::newRow("empty answer") << kClearCode << QString() << false;
        // The test names this code the cancel number. A code set equal to it must not match, so
        // cancelling the box can never pass for a typed code.
        QTest::newRow("code equal to the cancel number")
            << QStringLiteral("16711935") << QStringLiteral("16711935") << false;
    }
    void codeIsComparedByItsNumber() {
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        Settings().operators.clearCode = code;
        ScriptedDialogs dialogs;
        dialogs.answerInput(typed);
        dialogs.answerYesNo(false);
        ClearTrade();
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFIB")});
        // A matching code leads to the question, which is answered no, so nothing is deleted. A
        // wrong code ends with no question. In neither case is a message shown.
        QCOMPARE(dialogs.questions.size(), matches ? 1 : 0);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // A command whose code is not set says so and asks for nothing.
    void unsetCodeTurnsTheCommandOff_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("Function RST 50") << 0;
        QTest::newRow("Function DEL7") << 1;
        QTest::newRow("Function AllX") << 2;
    }
    void unsetCodeTurnsTheCommandOff() {
        QFETCH(int, command);
        OperatorSettings& o = Settings().operators;
        // Indexes 0 to 2 pick the codes in the same order as the switch below and the data rows.
        // Clearing one code turns off only its command.
        QString* const codes[] = {&o.resetCode, &o.clearCode, &o.allOrdersCode};
        codes[command]->clear();
        ScriptedDialogs dialogs;
        dialogs.answerInput(QString());
        dialogs.answerYesNo(false);
        switch (command) {
        case 0:
            ResetDatabase();
            break;
        case 1:
            ClearTrade();
            break;
        default:
            AllOrdersCommand(nullptr);
        }
        // No code box opens and no question is asked. The command stops at kCodeNotSetMessage.
        QCOMPARE(dialogs.modals, QStringList());
        QCOMPARE(dialogs.messages, QStringList{kCodeNotSetMessage});
        QVERIFY(dialogs.questions.isEmpty());
    }

    // Cancel, or closing the dialog from its frame right after the right code was
    // typed, ends the command without a word.
    void cancelledCodeEndsTheCommand() {
        ScriptedDialogs dialogs;
        dialogs.answerInput(kClearCode);
        dialogs.answerYesNo(false);
        // The first run, with the right code, reaches the question. The closed box and the
        // cancelled box each count as a modal but add no question, which gives 3 modals and 1
        // question.
        ClearTrade();
        QCOMPARE(dialogs.questions.size(), 1);
        dialogs.closeInput();
        ClearTrade();
        dialogs.cancelInput();
        ClearTrade();
        QCOMPARE(dialogs.modals.size(), 3);
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The command chosen from the menu by keyboard alone (Alt, the arrows, Enter): its
    // code box waits for the code although the Enter that chose the command is released
    // over it.
    void codeBoxOfACommandChosenByKeyboard() {
        ScriptedDialogs dialogs;
        // typeInput types the code into the box rather than setting its answer. So the box must
        // still hold focus after the Enter key that chose the command.
        dialogs.typeInput(kClearCode);
        dialogs.answerYesNo(false);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Alt puts focus on the menu bar. The four Left presses reach the fifth menu of the bar
        // order checked in the main window tests, MnuIdara. Down opens it on its first item,
        // MnuFunctions. Left opens that submenu, and Down moves to its second item, Function DEL7,
        // which runs ClearTrade.
        TypeKey(Qt::Key_Alt);
        // In a right-to-left window the next menu and a submenu are to the left.
        for (int i = 0; i < 4; ++i)
            TypeKey(Qt::Key_Left);
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Left, Qt::Key_Down})
            TypeKey(key);
        TypeKey(Qt::Key_Return);
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFIB")});
        QCOMPARE(dialogs.questions.size(), 1);
    }

    void clearTradeQuestion_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("shown");
        // The last line shows the day two days before the given one as two-digit year, month and
        // day, read as a number. The rows check a leap day, and a leading zero that drops at a
        // year end.
        QTest::newRow("across a leap day") << QDate(2024, 3, 2) << QStringLiteral("240229");
        QTest::newRow("leading zero dropped") << QDate(2009, 1, 2) << QStringLiteral("81231");
    }
    void clearTradeQuestion() {
        QFETCH(QDate, today);
        QFETCH(QString, shown);
        // The lines are joined by CRLF, and a CRLF also follows the last line.
        const QString crlf = QStringLiteral("\r\n");
        QCOMPARE(ClearTradeQuestion(QDateTime(today, QTime(0, 30))),
                 QStringLiteral("سيتم حذف جميع طبيات الشراء") + crlf +
                     QStringLiteral("وكذلك حذف جميع  معروضات المخازن ") + crlf + shown + crlf +
                     QStringLiteral("هل تود الاستمرار") + crlf);
    }

    void clearTradeEmptiesOrdersAndOffersOnly_data() { AddBackendRows(EnforcedRow::With); }
    void clearTradeEmptiesOrdersAndOffersOnly() {
        RUKNA_TEST_DATABASE(db);
        FillEveryTable(db);
        db.logInAsOperator(TestOperator());
        // The clock is fixed, so the question's date line is the same one that
        // ClearTradeQuestion(Now()) builds for the comparison.
        SetClock([] { return QDateTime(QDate(2024, 3, 2), QTime(10, 0)); });
        ScriptedDialogs dialogs;
        dialogs.answerInput(kClearCode);
        dialogs.answerYesNo(false);
        ClearTrade();
        QCOMPARE(dialogs.questions, QStringList{ClearTradeQuestion(Now())});
        // Answering no leaves all four tables as they were.
        QCOMPARE(Counts(db), kFull);

        dialogs.answerInput(kClearCode);
        dialogs.answerYesNo(true);
        ClearTrade();
        // Answering yes empties only the offers and orders. Member data and surplus keep their
        // row.
        QCOMPARE(Counts(db), (QStringList{QStringLiteral("1"), QStringLiteral("0"),
                                          QStringLiteral("0"), QStringLiteral("1")}));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(db.errors.isEmpty());
    }

    void resetRecreatesEveryTable_data() { AddBackendRows(); }
    void resetRecreatesEveryTable() {
        RUKNA_TEST_DATABASE(db);
        FillEveryTable(db);
        ScriptedDialogs dialogs;
        // The clear code is given to the reset command: it does nothing and says nothing.
        dialogs.answerInput(kClearCode);
        ResetDatabase();
        QCOMPARE(Counts(db), kFull);
        QVERIFY(dialogs.messages.isEmpty());

        // The reset code with a leading blank passes, by the number rule. All four tables are then
        // emptied.
        dialogs.answerInput(QStringLiteral(" ") + kResetCode);
        ResetDatabase();
        QCOMPARE(Counts(db), (QStringList{QStringLiteral("0"), QStringLiteral("0"),
                                          QStringLiteral("0"), QStringLiteral("0")}));
        // Each message text is compared exactly as the command writes it. The surplus table is
        // emptied without a message of its own.
        QCOMPARE(dialogs.messages, (QStringList{QStringLiteral("Table CReated duzozedomydata"),
                                                QStringLiteral("Table  created duzozedoopera"),
                                                QStringLiteral("Table Created duzozedobuy"),
                                                QStringLiteral("Finish all")}));
        // The re-created orders table has 15 columns, with storeidm and oknumber as the last two.
        // The member table gets a passhash column.
        const QSqlRecord orders = DbConnection().database().record(QStringLiteral("duzozedobuy"));
        QCOMPARE(orders.count(), 15);
        QCOMPARE(orders.fieldName(13), QStringLiteral("storeidm"));
        QCOMPARE(orders.fieldName(14), QStringLiteral("oknumber"));
        QVERIFY(DbConnection()
                    .database()
                    .record(QStringLiteral("duzozedomydata"))
                    .contains(QStringLiteral("passhash")));
        // This row gives no oknumber and reads back 0, so the re-created column defaults to 0.
        db.exec(QStringLiteral("INSERT INTO duzozedobuy (storeid) VALUES ('1')"));
        QCOMPARE(db.value(QStringLiteral("SELECT oknumber FROM duzozedobuy")), QStringLiteral("0"));
        QVERIFY(db.errors.isEmpty());
    }

    // A table that cannot be re-created stops the reset with the server's description.
    void resetStopsAtTheFirstFailure_data() { AddBackendRows(); }
    void resetStopsAtTheFirstFailure() {
        RUKNA_TEST_DATABASE(db);
        FillEveryTable(db);
        // A view in the place of the offer table: neither dropped nor replaced by a table.
        db.exec(QStringLiteral("DROP TABLE duzozedoopera"));
        db.exec(QStringLiteral("CREATE VIEW duzozedoopera AS SELECT 1 AS drugname"));
        // The guard drops the view when the test ends, whether or not a check has failed.
        const auto dropView = qScopeGuard([] {
            QSqlQuery query(DbConnection().database());
            DbConnection().run(query, QStringLiteral("DROP VIEW duzozedoopera"), {});
        });
        ScriptedDialogs dialogs;
        dialogs.answerInput(kResetCode);
        ResetDatabase();
        // Only the first table's message appears, and one error is recorded. The member table is
        // already empty, but the orders and surplus tables keep their row. This shows the reset
        // stops at the failing table and leaves the later tables alone.
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Table CReated duzozedomydata")});
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(!db.errors.first().isEmpty());
        QCOMPARE(Count(db, QStringLiteral("duzozedomydata")), QStringLiteral("0"));
        QCOMPARE(Count(db, QStringLiteral("duzozedobuy")), QStringLiteral("1"));
        QCOMPARE(Count(db, QStringLiteral("duzozedorawakid")), QStringLiteral("1"));
    }

    void allOrdersNeedsItsCode_data() { AddBackendRows(EnforcedRow::With); }
    void allOrdersNeedsItsCode() {
        RUKNA_TEST_DATABASE(db);
        db.logInAsOperator(TestOperator());
        ScriptedDialogs dialogs;
        // In the enforced backend row, the list opens without a code box.
        if (db.serverEnforced()) {
            // The server's operator role is the check there: no code is asked.
            AllOrdersCommand(nullptr);
            QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FormAllOrders")});
            QVERIFY(dialogs.messages.isEmpty());
            QVERIFY(db.errors.isEmpty());
            return;
        }
        // A wrong code and an empty answer each open only the code box. The right code opens the
        // box and then FormAllOrders. mid(2) skips the two refused tries.
        dialogs.answerInput(kResetCode);
        AllOrdersCommand(nullptr);
        dialogs.answerInput(QString());
        AllOrdersCommand(nullptr);
        QCOMPARE(dialogs.modals, (QStringList{QStringLiteral("FFFIB"), QStringLiteral("FFFIB")}));
        dialogs.answerInput(kAllOrdersCode);
        AllOrdersCommand(nullptr);
        QCOMPARE(dialogs.modals.mid(2),
                 (QStringList{QStringLiteral("FFFIB"), QStringLiteral("FormAllOrders")}));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(db.errors.isEmpty());
    }

    void memberAdministrationIsTheOperatorsOnly_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("operatorAccount");
        QTest::addColumn<QString>("loggedIn");
        QTest::addColumn<bool>("opens");
        // The same four cases run on every backend. Only a logged-in account equal to the
        // configured operator opens the screen. Nobody logged in with no operator set must still
        // be refused, although both values are empty.
        for (const QString& backend : TestBackends()) {
            const auto row = [&backend](const char* name) {
                return &QTest::newRow(
                    qPrintable(backend + QStringLiteral(": ") + QLatin1String(name)));
            };
            *row("nobody logged in") << backend << kOperator << QString() << false;
            *row("nobody logged in, no operator") << backend << QString() << QString() << false;
            *row("a member") << backend << kOperator << QStringLiteral("1012345678") << false;
            *row("the operator") << backend << kOperator << kOperator << true;
        }
    }
    void memberAdministrationIsTheOperatorsOnly() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(QString, operatorAccount);
        QFETCH(QString, loggedIn);
        QFETCH(bool, opens);
        Settings().operators.account = operatorAccount;
        // Only the store id is set, which is all this check reads.
        CurrentAccount.storeid = loggedIn;
        ScriptedDialogs dialogs;
        OpenMemberAdministration(nullptr);
        QCOMPARE(dialogs.modals,
                 opens ? QStringList{QStringLiteral("FormStoreData")} : QStringList{});
        QCOMPARE(dialogs.messages,
                 opens ? QStringList{} : QStringList{QStringLiteral("لا تمتلك الصلاحيات")});
        CurrentAccount.blank();
    }

    void downloadOpensThePageThenQuits() {
        ScriptedDialogs dialogs;
        QStringList steps;
        const auto quit = [&steps] { steps.append(QStringLiteral("quit")); };
        const auto open = [&steps](const QString& page) { steps.append(page); };
        // DownloadLatest gets its quit and open steps as callbacks, so the test can record their
        // order: the page opens first, then the program quits.
        DownloadLatest(quit, open);
        QCOMPARE(steps, (QStringList{QStringLiteral("https://rukna.example/latest"),
                                     QStringLiteral("quit")}));
        QVERIFY(dialogs.messages.isEmpty());

        // Without a page the program stays and says why.
        steps.clear();
        // With no page set, neither callback runs and one message explains why.
        Settings().operators.downloadPage.clear();
        DownloadLatest(quit, open);
        QVERIFY(steps.isEmpty());
        QCOMPARE(dialogs.messages.size(), 1);
    }

    void localeAdviceThenRegionalSettings() {
        ScriptedDialogs dialogs;
        qsizetype messagesBeforeOpening = -1;
        // The callback stands in for opening the regional settings. It records how many messages
        // had been shown when it ran, so a count of 1 proves the advice came first.
        CorrectUnreadableLetters([&] {
            messagesBeforeOpening = dialogs.messages.size();
            return true;
        });
        QCOMPARE(messagesBeforeOpening, 1);
        QCOMPARE(dialogs.messages,
                 QStringList{QStringLiteral("In Next Screen you must choose  'Adminstrative'  then "
                                            " 'Change system locale'   Then  'Arabic Egypt'  ")});
    }
};

RUKNA_TEST_MAIN(TestOperatorCommands)
#include "test_operator_commands.moc"
