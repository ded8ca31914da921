/*
 * Checks logging in and registering. The account number is reduced to a key, and the number is
 * saved to and read from the saved-login file. It covers logging in from the keyboard, registering
 * on the first login with a typed confirmation and a stored hash, and refusing wrong or unfit
 * passwords and numbers. It also covers setting a first password when two logins race, and loading
 * the account record. Before each test, init removes the saved login and blanks CurrentAccount, so
 * no test sees an earlier test's login. Database tests take their rows from AddBackendRows and
 * open their database with RUKNA_TEST_DATABASE.
 */
#include "accounts/account_store.h"
#include "accounts/form_login.h"
#include "accounts/load_account.h"
#include "accounts/password_hash.h"
#include "accounts/saved_login.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "session/menu_gate.h"
#include "support/database_fixture.h"
#include "support/keyboard.h"
#include "support/login_window.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/input_dialog.h"
#include "util/text_files.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Compared character for character with the messages shown, so its spacing must match the shown
// text exactly.
const QString kProfileMessage =
    QStringLiteral("برجاء اكمال بياناتك اولا من  قائمة الدخول ثم حسابي");
const QString kWrongPassword = QStringLiteral("كلمة المرور غير صحيحة");

// Counts the rows holding that key, returned as text; the key is passed as a bound value.
QString AccountRows(TestDatabase& db, const QString& key) {
    return db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedomydata WHERE storeid = ?"), {key});
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function.
    void init() {
        DeleteFile(SavedLoginPath());
        CurrentAccount.blank();
    }

    void accountKeyIgnoresBlanksAndLeadingZeros_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        // Blanks are dropped and leading zeros removed: "01012345678" and "1012345678" give the
        // same key.
        QTest::newRow("eleven digits")
            << QStringLiteral("01012345678") << QStringLiteral("1012345678");
        QTest::newRow("without the zero")
            << QStringLiteral("1012345678") << QStringLiteral("1012345678");
        QTest::newRow("in groups")
            << QStringLiteral(" 010 1234 5678 ") << QStringLiteral("1012345678");
        // Reading stops at the first character that is neither a digit nor a blank: "010-1234"
        // gives "10", and the quoted text after "12" is cut off.
        QTest::newRow("stops at a dash") << QStringLiteral("010-1234") << QStringLiteral("10");
        QTest::newRow("quote after digits")
            << QStringLiteral("12' OR '1'='1") << QStringLiteral("12");
        QTest::newRow("empty") << QString() << QString();
        // All zeros, or a non-digit first, give the empty key.
        QTest::newRow("zero") << QStringLiteral("000") << QString();
        QTest::newRow("no number") << QStringLiteral("abc12") << QString();
    }
    void accountKeyIgnoresBlanksAndLeadingZeros() {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QCOMPARE(AccountKey(typed), key);
    }

    void savedLoginReadsUpToTheFirstDash_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("number");
        // The number is the text before the first dash; with no dash it is the first line, so
        // "123\r\nxyz" gives "123".
        QTest::newRow("as written")
            << QStringLiteral("01012345678-\r\n") << QStringLiteral("01012345678");
        QTest::newRow("dash alone") << QStringLiteral("-") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("number with a dash")
            << QStringLiteral("010-1234-\r\n") << QStringLiteral("010");
        QTest::newRow("no dash, two lines")
            << QStringLiteral("123\r\nxyz") << QStringLiteral("123");
        // Bytes outside ASCII are kept as they are, not rejected.
        QTest::newRow("binary") << QString::fromLatin1("\x01\xff\n-")
                                << QString::fromLatin1("\x01\xff");
    }
    void savedLoginReadsUpToTheFirstDash() {
        QFETCH(QString, content);
        QFETCH(QString, number);
        QCOMPARE(SavedLoginNumber(content), number);
    }

    // Found by fuzzing: a number whose code-page bytes were valid UTF-8, or that started
    // with U+FEFF, came back as another text.
    void savedLoginReadsBackAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("digits") << QStringLiteral("010 1234 5678");
        QTest::newRow("code-page bytes valid as UTF-8") << QStringLiteral("ع»");
        QTest::newRow("starts with U+FEFF") << QChar(0xFEFF) + QStringLiteral("1012345678");
    }
    void savedLoginReadsBackAsTyped() {
        QFETCH(QString, typed);
        // The number goes through the file and comes back; this works only because EncodeText
        // falls back to UTF-8 with a mark when the code page cannot carry the text unchanged.
        SaveLogin(typed);
        QCOMPARE(ReadSavedLogin(), typed);
    }

    void savedLoginFillsTheNumberAtTheNextOpening() {
        // The outer blanks are trimmed and the inner ones kept; a dash ends the number and
        // WriteTextFile adds CR LF.
        SaveLogin(QStringLiteral(" 010 1234 5678 "));
        QCOMPARE(ReadTextFile(SavedLoginPath()), QStringLiteral("010 1234 5678-\r\n"));
        LoginDialog window;
        // The next login window fills in the saved number but never a password.
        QCOMPARE(Box(window, "TextID")->text(), QStringLiteral("010 1234 5678"));
        QVERIFY(Box(window, "TextPassword")->text().isEmpty());

        // A file holding only the dash leaves the number box empty.
        QVERIFY(WriteTextFile(SavedLoginPath(), QStringLiteral("-")));
        LoginDialog dashOnly;
        QVERIFY(Box(dashOnly, "TextID")->text().isEmpty());
    }

    // From the keyboard alone: the number, Tab, the password, Tab to "موافق" and Enter.
    // The confirmation box that the Enter opens waits for the password typed again.
    void newNumberLogsInFromTheKeyboard() {
        TestDatabase db(QStringLiteral("sqlite"));
        ScriptedDialogs dialogs;
        const QString password = QStringLiteral("s3cret-pass");
        // Queues the password for the confirmation box that registering opens.
        dialogs.typeInput(password);
        LoginDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Keys go to whichever widget has focus, so the number box must have focus first and Tab
        // must lead to the password box.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01012345678"));
        TypeKey(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), password);
        TypeKey(Qt::Key_Tab);
        // The second Tab must land on the OK button, which is named Command2.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command2"));
        TypeKey(Qt::Key_Return);
        // Exactly one modal box, the confirmation named FFFIB, and no messages.
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFIB")});
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // The stored key has no leading zero.
        QCOMPARE(CurrentAccount.storeid, QStringLiteral("1012345678"));
    }

    void firstLoginRegistersAndEveryFormOfTheNumberReachesIt_data() { AddBackendRows(); }
    void firstLoginRegistersAndEveryFormOfTheNumberReachesIt() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        // The password carries a quote and SQL text; the row count queried later still works, so
        // the table is still there.
        dialogs.answerInput(QStringLiteral("s3cret'; DROP TABLE duzozedomydata;--"));
        QVERIFY(LogIn(QStringLiteral("01012345678"),
                      QStringLiteral("s3cret'; DROP TABLE duzozedomydata;--")));
        QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFIB")});
        QCOMPARE(CurrentAccount.storeid, QStringLiteral("1012345678"));
        // A newly registered account gets storetype 1.
        QCOMPARE(CurrentAccount.storetype, qint16(1));

        // A new account has an incomplete profile: the trading menus say so.
        QVERIFY(MenuGate(false, AccountTypeRule::Any));
        // The gate called with true refuses the new account and shows the profile message once.
        QVERIFY(!MenuGate(true, AccountTypeRule::PharmacyOnly));
        QCOMPARE(dialogs.messages, QStringList{kProfileMessage});

        // The password is kept only as its hash.
        const QString hash = db.value(
            QStringLiteral("SELECT passhash FROM duzozedomydata WHERE storeid = '1012345678'"));
        // The stored hash is in the argon2id encoded form, and it must verify against the typed
        // password.
        QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(VerifyPassword(hash, QStringLiteral("s3cret'; DROP TABLE duzozedomydata;--")));
        // The plain password column stays empty.
        QCOMPARE(db.value(QStringLiteral("SELECT password FROM duzozedomydata")), QString());
        // The saved login keeps the number as typed, leading zero included.
        QCOMPARE(ReadTextFile(SavedLoginPath()), QStringLiteral("01012345678-\r\n"));

        // The same number in every form, with the same password, logs into that account.
        for (const QString& number :
             {QStringLiteral("1012345678"), QStringLiteral("010 1234 5678")}) {
            // Blanked before each try so that a success cannot be left over from the previous
            // login.
            CurrentAccount.blank();
            QVERIFY(LogIn(number, QStringLiteral("s3cret'; DROP TABLE duzozedomydata;--")));
            QCOMPARE(CurrentAccount.storeid, QStringLiteral("1012345678"));
        }
        // Later logins to the registered account do not ask for confirmation again.
        QCOMPARE(dialogs.modals.size(), 1); // asked for confirmation only when registering
        QCOMPARE(AccountRows(db, QStringLiteral("1012345678")), QStringLiteral("1"));
        QVERIFY(db.errors.isEmpty());
    }

    void wrongPasswordLogsNobodyIn_data() { AddBackendRows(); }
    void wrongPasswordLogsNobodyIn() {
        RUKNA_TEST_DATABASE(db);
        // An existing account with key 777, a governorate and a hashed password.
        db.exec(QStringLiteral(
                    "INSERT INTO duzozedomydata (storeid, mohafaza, passhash) VALUES (?, ?, ?)"),
                {QStringLiteral("777"), QStringLiteral("القاهرة"),
                 HashPassword(QStringLiteral("right-one"))});
        ScriptedDialogs dialogs;
        // A failed login must also clear an earlier login, not just refuse the new one.
        CurrentAccount.storeid = QStringLiteral("555"); // somebody logged in before
        LoginDialog window;
        // "0777" reduces to the key 777.
        Box(window, "TextID")->setText(QStringLiteral("0777"));
        Box(window, "TextPassword")->setText(QStringLiteral("wrong-one"));
        ClickNamed(window, QStringLiteral("Command2"));
        QCOMPARE(dialogs.messages, QStringList{kWrongPassword});
        QVERIFY(!CurrentAccount.loggedIn());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        // After the failure the password box is cleared, the number stays editable, no login is
        // saved and no confirmation is asked.
        QVERIFY(Box(window, "TextPassword")->text().isEmpty());
        QVERIFY(Box(window, "TextID")->isEnabled());
        QVERIFY(!FileExists(SavedLoginPath()));
        QVERIFY(dialogs.modals.isEmpty());

        // Enter in the password box logs in, the window still open after the failure.
        Box(window, "TextPassword")->setText(QStringLiteral("right-one"));
        // Enter in the password box submits the form, and the same window can still succeed after
        // a failure.
        QTest::keyClick(Box(window, "TextPassword"), Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentAccount.storeid, QStringLiteral("777"));
        // This row, which has a governorate stored, passes the gate that refused the new account
        // in the registration test.
        QVERIFY(MenuGate(true, AccountTypeRule::PharmacyOnly));
        // Still only the one wrong-password message.
        QCOMPARE(dialogs.messages.size(), 1);
    }

    void registrationRefusesABadPassword_data() { AddBackendRows(); }
    void registrationRefusesABadPassword() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        // Five characters is under the six required, so the password is refused before any
        // confirmation opens.
        QVERIFY(!LogIn(QStringLiteral("1234"), QStringLiteral("abc12")));
        QCOMPARE(dialogs.messages.last(), QStringLiteral("كلمة المرور 6 حروف على الاقل"));
        QVERIFY(dialogs.modals.isEmpty());

        // A confirmation that differs from the password refuses the registration with the mismatch
        // message.
        dialogs.answerInput(QStringLiteral("abcdef-typo"));
        QVERIFY(!LogIn(QStringLiteral("1234"), QStringLiteral("abcdef")));
        QCOMPARE(dialogs.messages.last(), QStringLiteral("كلمتا المرور غير متطابقتين"));

        // Cancelling or closing the confirmation refuses silently: the message count stays at two.
        dialogs.cancelInput();
        QVERIFY(!LogIn(QStringLiteral("1234"), QStringLiteral("abcdef")));
        dialogs.closeInput();
        QVERIFY(!LogIn(QStringLiteral("1234"), QStringLiteral("abcdef")));
        QCOMPARE(dialogs.messages.size(), 2);

        // An empty password gets its own message.
        QVERIFY(!LogIn(QStringLiteral("1234"), QString()));
        QCOMPARE(dialogs.messages.last(), QStringLiteral("اكتب كلمة المرور"));

        // None of the refused attempts created a row or a login.
        QCOMPARE(AccountRows(db, QStringLiteral("1234")), QStringLiteral("0"));
        QVERIFY(!CurrentAccount.loggedIn());
        QVERIFY(!FileExists(SavedLoginPath()));
    }

    void numbersThatCannotBeAKeyNeverReachTheServer_data() { AddBackendRows(); }
    void numbersThatCannotBeAKeyNeverReachTheServer() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        // "abc" and the empty text give the empty key and are refused without a message.
        QVERIFY(!LogIn(QStringLiteral("abc"), QStringLiteral("whatever1")));
        QVERIFY(!LogIn(QString(), QStringLiteral("whatever1")));
        QVERIFY(dialogs.messages.isEmpty());
        // Twelve digits exceed the eleven allowed, and only this case gets a message.
        QVERIFY(!LogIn(QStringLiteral("123456789012"), QStringLiteral("whatever1")));
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("رقم المستخدم لا يزيد عن 11 رقما")});
        QVERIFY(dialogs.modals.isEmpty());
        // No row and no database error show that none of these numbers reached the server.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedomydata")),
                 QStringLiteral("0"));
        QVERIFY(db.errors.isEmpty());
    }

    void anAccountWithoutHashTakesTheTypedPassword_data() { AddBackendRows(); }
    void anAccountWithoutHashTakesTheTypedPassword() {
        RUKNA_TEST_DATABASE(db);
        // An older account row with no hash; its first login asks for confirmation, and the typed
        // password becomes its password.
        db.exec(QStringLiteral(
            "INSERT INTO duzozedomydata (storeid, storename, storetype) VALUES ('42', 'Old', 2)"));
        ScriptedDialogs dialogs;
        dialogs.answerInput(QStringLiteral("first-pass"));
        QVERIFY(LogIn(QStringLiteral("42"), QStringLiteral("first-pass")));
        // The stored storetype 2 is kept, and no second row is added.
        QCOMPARE(CurrentAccount.storetype, qint16(2));
        QCOMPARE(AccountRows(db, QStringLiteral("42")), QStringLiteral("1"));
        // Once the first password is set, a different one is refused.
        QVERIFY(!LogIn(QStringLiteral("42"), QStringLiteral("other-pass")));
        QVERIFY(LogIn(QStringLiteral("42"), QStringLiteral("first-pass")));
        QCOMPARE(dialogs.modals.size(), 1);
    }

    void aSecondRegistrationChecksTheFirstOnesPassword_data() { AddBackendRows(); }
    void aSecondRegistrationChecksTheFirstOnesPassword() {
        RUKNA_TEST_DATABASE(db);
        const QString first = HashPassword(QStringLiteral("alpha-1"));
        // The first setting of the password on an account with no row is admitted.
        QCOMPARE(
            SetFirstPassword(DbConnection(), QStringLiteral("9"), QStringLiteral("alpha-1"), first),
            LoginCheck::Admitted);
        // Two windows that both saw no password: the later one cannot replace the first's.
        QCOMPARE(SetFirstPassword(DbConnection(), QStringLiteral("9"), QStringLiteral("beta-22"),
                                  HashPassword(QStringLiteral("beta-22"))),
                 LoginCheck::WrongPassword);
        // The same password with a freshly made hash is admitted, yet the stored hash remains the
        // first one.
        QCOMPARE(SetFirstPassword(DbConnection(), QStringLiteral("9"), QStringLiteral("alpha-1"),
                                  HashPassword(QStringLiteral("alpha-1"))),
                 LoginCheck::Admitted);
        QCOMPARE(
            db.value(QStringLiteral("SELECT passhash FROM duzozedomydata WHERE storeid = '9'")),
            first);
        QCOMPARE(AccountRows(db, QStringLiteral("9")), QStringLiteral("1"));
        // Account 9 now reports a password, and an unknown key reports no account.
        QCOMPARE(ReadPasswordState(DbConnection(), QStringLiteral("9")),
                 std::optional(PasswordState::HasPassword));
        QCOMPARE(ReadPasswordState(DbConnection(), QStringLiteral("10")),
                 std::optional(PasswordState::NoAccount));
    }

    void aRegistrationWaitsForAnotherOneOfTheSameNumber_data() { AddBackendRows(); }
    void aRegistrationWaitsForAnotherOneOfTheSameNumber() {
        RUKNA_TEST_DATABASE(db);
        // The test runs only on Postgres.
        if (DbConnection().dialect().backend() != Backend::Postgres)
            QSKIP("SQLite already serialises writers when their transaction begins");
        // Keeps the lock wait short, so the blocked registration gives up quickly with an error.
        db.exec(QStringLiteral("SET lock_timeout = '300ms'"));
        // A second connection holds the competing transaction; its errors are collected apart from
        // the main connection's.
        Gateway rival(db.settings(), QStringLiteral("rival"));
        QStringList rivalErrors;
        rival.setErrorSink([&](const QString& error) { rivalErrors << error; });
        LoginCheck check = LoginCheck::Admitted;
        // While another login's registration of the number is not yet committed, this one
        // cannot add a second row: it waits, and gives up when the wait is too long.
        const auto outcome = rival.transaction([&](Transaction& tx) {
            // While the rival's row for 77 is uncommitted, SetFirstPassword on the main connection
            // waits on it until the timeout, then returns Failed with one error.
            if (!tx.execute(QStringLiteral("INSERT INTO duzozedomydata(storeid) VALUES ('77')")))
                return false;
            check =
                SetFirstPassword(DbConnection(), QStringLiteral("77"), QStringLiteral("mine-123"),
                                 HashPassword(QStringLiteral("mine-123")));
            return true;
        });
        // The rival still commits: one row for 77 exists and no password hash was written.
        QCOMPARE(outcome, Gateway::Outcome::Committed);
        QCOMPARE(check, LoginCheck::Failed);
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(rivalErrors.isEmpty());
        QCOMPARE(AccountRows(db, QStringLiteral("77")), QStringLiteral("1"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(passhash) FROM duzozedomydata")),
                 QStringLiteral("0"));
    }

    void loadAccountFillsTheRecord_data() { AddBackendRows(); }
    void loadAccountFillsTheRecord() {
        RUKNA_TEST_DATABASE(db);
        // The name carries outer blanks and a quote; loading trims it and pads it to 30, pads the
        // password to 30 and the address to 50.
        db.exec(
            QStringLiteral(
                "INSERT INTO duzozedomydata (storename, password, storeadress, storeid, storetype, "
                "mohafaza, markaz, auth, activeupto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("  صيدلية 'النور' "), QStringLiteral("legacy"), QStringLiteral("ش 1"),
             QStringLiteral("321"), 2, QStringLiteral("الجيزة"), QStringLiteral("الصف"), 5, 2});
        ScriptedDialogs dialogs;
        QVERIFY(LoadAccount(QStringLiteral("321")));
        QCOMPARE(CurrentAccount.storename.text(),
                 QStringLiteral("صيدلية 'النور'").leftJustified(30));
        QCOMPARE(CurrentAccount.password.text(), QStringLiteral("legacy").leftJustified(30));
        QCOMPARE(CurrentAccount.storeadress.text(), QStringLiteral("ش 1").leftJustified(50));
        QCOMPARE(CurrentAccount.storeid, QStringLiteral("321"));
        QCOMPARE(CurrentAccount.storetype, qint16(2));
        QCOMPARE(CurrentAccount.mohafaza, QStringLiteral("الجيزة"));
        QCOMPARE(CurrentAccount.markaz, QStringLiteral("الصف"));
        QCOMPARE(CurrentAccount.auth, qint16(5));
        // The stored activeupto value 2 is expected to read back as 1 January 1900.
        QCOMPARE(CurrentAccount.activeupto, QDate(1900, 1, 1));

        // No row: nobody is logged in, and the user is told.
        QVERIFY(!LoadAccount(QStringLiteral("322")));
        QVERIFY(!CurrentAccount.loggedIn());
        QCOMPARE(CurrentAccount.storename.text(), QString(30, QLatin1Char(' ')));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(db.errors.isEmpty());
    }
};

RUKNA_TEST_MAIN(TestLogin)
#include "test_login.moc"
