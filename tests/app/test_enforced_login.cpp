// Logging in on a server-enforced marketplace: the desk holds the guest login only, a new
// number registers through it, each member connects as its own role, and the operator is
// whoever the server says, whatever the desk's own settings say.
#include "accounts/form_login.h"
#include "accounts/member_login.h"
#include "accounts/saved_login.h"
#include "app/form_main.h"
#include "app/operator_commands.h"
#include "data/enforced_server.h"
#include "data/gateway.h"
#include "data/server_setup.h"
#include "session/current_account.h"
#include "session/settings.h"
#include "support/keyboard.h"
#include "support/login_window.h"
#include "support/postgres_server.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/log_file.h"
#include "util/text_files.h"

#include <QAction>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>

namespace {

// Roles are the server's, shared by the test programs that run beside this one: every
// account number here starts with this module's own prefix.
const QString kPrefix = QStringLiteral("5550003");
const QString kPharmacy = kPrefix + QStringLiteral("001");
const QString kOtherPharmacy = kPrefix + QStringLiteral("002");
const QString kOperator = kPrefix + QStringLiteral("009");
const QString kOlderAccount = kPrefix + QStringLiteral("010");
// The guest login is the server's too: every test program gives it this password.
const QString kWrongPassword = QStringLiteral("كلمة المرور غير صحيحة");
const QString kNoRights = QStringLiteral("لا تمتلك الصلاحيات");

QString PasswordOf(const QString& number) {
    return QStringLiteral("sirr-") + number;
}

// Every file the program wrote in its own folders, read as text.
QString EverythingWritten() {
    QString all;
    for (const QString& folder : {ConfigFolder(), DataFolder()}) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
    }
    return all;
}

} // namespace

class TestEnforcedLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void aNewNumberRegistersFromTheKeyboard();
    void aMemberLogsInWithItsOwnPasswordOnly();
    void accountsThatCannotLogInAreTold();
    void aNumberRegistersOnce();
    void aStoppedServerKeepsTheWindow();
    void aDeskBehindPgBouncerLogsInToo();
    void aDeskOnOdbcIsToldToConnectDirectly();
    void theServerNamesTheOperator();
    void theDatabaseOwnerResetsTheDatabase();

private:
    QString superuserValue(const QString& sql, bool maintenance = false) {
        return SuperuserValue(port_, maintenance ? QStringLiteral("postgres") : database_, sql);
    }
    QString checksum() {
        QFile file(QStringLiteral(RUKNA_SERVER_TESTS "/table_checksum.sql"));
        file.open(QIODevice::ReadOnly);
        return superuserValue(QString::fromUtf8(file.readAll()));
    }
    bool canLogIn(const QString& number) {
        return superuserValue(
                   QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = '%1'")
                       .arg(MemberRole(number))) == QLatin1String("true");
    }

    int port_ = 0;
    QString database_;
    QString owner_;
    QStringList errors_;
};

void TestEnforcedLogin::initTestCase() {
    RUKNA_REQUIRE_TEST_SERVER(port);
    port_ = *port;
    database_ = QStringLiteral("rk_login_%1").arg(QCoreApplication::applicationPid());
    owner_ = CreateOwnedDatabase(port_, database_);
    const ServerSetupReport report = SetUpEnforcedTestDatabase(
        TestServerSettings(port_, database_, owner_, {}), TestGuestPassword());
    QVERIFY2(report.applied, qPrintable(report.lines.join(QLatin1Char('\n'))));

    // Accounts from before the set-up: each has a role without a login. The database owner
    // names the operator; the operator and two pharmacies have their passwords.
    const QStringList accounts{kPharmacy, kOtherPharmacy, kOperator, kOlderAccount};
    for (const QString& number : accounts) {
        superuserValue(QStringLiteral("INSERT INTO duzozedomydata (storeid, storename, storetype, "
                                      "mohafaza, markaz) VALUES ('%1', 'صيدلية %1', 1, "
                                      "'القاهرة', 'شبرا')")
                           .arg(number));
        superuserValue(
            QStringLiteral("CREATE ROLE %1 NOLOGIN IN ROLE rukna_member").arg(MemberRole(number)));
    }
    superuserValue(QStringLiteral("GRANT rukna_operator TO %1").arg(MemberRole(kOperator)));
    for (const QString& number : {kOperator, kPharmacy, kOtherPharmacy}) {
        const auto verifier = ScramVerifier(SuperuserConnection(port_, database_),
                                            MemberRole(number), PasswordOf(number));
        QVERIFY(verifier);
        superuserValue(
            QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'").arg(MemberRole(number), *verifier));
    }

    // The desk's settings: the server and the guest login, nothing else.
    Settings().connection =
        TestServerSettings(port_, database_, QStringLiteral("rukna_guest"), TestGuestPassword());
    InstallLogFile(LogFilePath());
}

void TestEnforcedLogin::cleanupTestCase() {
    if (port_ == 0)
        return;
    InstallGateway(nullptr);
    DropOwnedDatabase(port_, database_);
    DropMemberRoles(port_, kPrefix);
}

// Every test starts on the guest login with nobody logged in, as the program does.
void TestEnforcedLogin::init() {
    DeleteFile(SavedLoginPath());
    CurrentAccount.blank();
    errors_.clear();
    auto guest = std::make_unique<Gateway>(Settings().connection);
    guest->setErrorSink([this](const QString& error) { errors_ << error; });
    InstallGateway(std::move(guest));
    Settings().operators = OperatorSettings{};
}

// From the keyboard alone, as a person registers: the number, Tab, the password, Enter
// on "موافق", and the password typed again in the box that opens.
void TestEnforcedLogin::aNewNumberRegistersFromTheKeyboard() {
    const QString number = kPrefix + QStringLiteral("600");
    const QString password = QStringLiteral("new'member-1");
    ScriptedDialogs dialogs;
    dialogs.typeInput(password);
    LoginDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0") + number);
    TypeKey(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), password);
    TypeKey(Qt::Key_Tab);
    TypeKey(Qt::Key_Return);
    QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FFFIB")});
    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(errors_, QStringList());

    // The member works on its own login now, a pharmacy with an empty profile.
    QCOMPARE(CurrentAccount.storeid, number);
    QCOMPARE(CurrentAccount.storetype, qint16(1));
    QVERIFY(!CurrentAccount.serverOperator);
    QCOMPARE(DbConnection().settings().user, MemberRole(number));
    QVERIFY(DbConnection().serverEnforced());
    QVERIFY(canLogIn(number));
    const QString stored =
        superuserValue(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '%1'")
                           .arg(MemberRole(number)));
    QVERIFY(stored.startsWith(QStringLiteral("SCRAM-SHA-256$")));

    // The desk kept the number it was given and nothing made from the password.
    QCOMPARE(ReadTextFile(SavedLoginPath()),
             QStringLiteral("0") + number + QStringLiteral("-\r\n"));
    const QString written = EverythingWritten();
    QVERIFY(written.contains(MemberRole(number))); // the log names the login
    QVERIFY(!written.contains(password));
    QVERIFY(!written.contains(stored.section(QLatin1Char('$'), 2)));
}

void TestEnforcedLogin::aMemberLogsInWithItsOwnPasswordOnly() {
    ScriptedDialogs dialogs;
    LoginDialog window;
    Box(window, "TextID")->setText(kPharmacy);
    Box(window, "TextPassword")->setText(PasswordOf(kOtherPharmacy));
    ClickNamed(window, QStringLiteral("Command2"));
    QCOMPARE(dialogs.messages, QStringList{kWrongPassword});
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(Box(window, "TextPassword")->text().isEmpty());
    QVERIFY(Box(window, "TextPassword")->isEnabled());
    QVERIFY(!CurrentAccount.loggedIn());
    QCOMPARE(DbConnection().settings().user, QStringLiteral("rukna_guest"));
    QVERIFY(!FileExists(SavedLoginPath()));

    // The window stays: Enter in the password box, released, logs in with the right one.
    Box(window, "TextPassword")->setText(PasswordOf(kPharmacy));
    QTest::keyClick(Box(window, "TextPassword"), Qt::Key_Return);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentAccount.storeid, kPharmacy);
    QCOMPARE(CurrentAccount.storename.text().trimmed(), QStringLiteral("صيدلية ") + kPharmacy);
    QCOMPARE(CurrentAccount.password.text().trimmed(), QString()); // never read here
    QCOMPARE(DbConnection().settings().user, MemberRole(kPharmacy));
    QCOMPARE(dialogs.modals, QStringList()); // an active account registers nothing
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(errors_, QStringList());
    QVERIFY(!EverythingWritten().contains(PasswordOf(kPharmacy)));

    // Another login goes back to the guest first: a failed one leaves nobody logged in.
    QVERIFY(!LogIn(kOtherPharmacy, QStringLiteral("not-it-1")));
    QVERIFY(!CurrentAccount.loggedIn());
    QCOMPARE(DbConnection().settings().user, QStringLiteral("rukna_guest"));
    QVERIFY(LogIn(kOtherPharmacy, PasswordOf(kOtherPharmacy)));
    QCOMPARE(CurrentAccount.storeid, kOtherPharmacy);
}

void TestEnforcedLogin::accountsThatCannotLogInAreTold() {
    ScriptedDialogs dialogs;
    // An older account waits for its first password from the operator: no password
    // typed here claims it, and nothing is asked twice.
    QVERIFY(!LogIn(kOlderAccount, QStringLiteral("mine-now-1")));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages.first().contains(QStringLiteral("ليس له كلمة مرور بعد")));
    QVERIFY(dialogs.messages.first().contains(QStringLiteral("مسئول النظام")));
    QVERIFY(dialogs.modals.isEmpty());
    QVERIFY(!canLogIn(kOlderAccount));

    // A new number whose confirmation is cancelled registers nothing.
    const QString newcomer = kPrefix + QStringLiteral("601");
    dialogs.cancelInput();
    QVERIFY(!LogIn(newcomer, QStringLiteral("abcdef-1")));
    QCOMPARE(dialogs.modals.size(), 1);
    QCOMPARE(superuserValue(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'")
                                .arg(MemberRole(newcomer))),
             QStringLiteral("0"));
    QVERIFY(!CurrentAccount.loggedIn());
    QCOMPARE(errors_, QStringList());
}

void TestEnforcedLogin::aNumberRegistersOnce() {
    const QString number = kPrefix + QStringLiteral("602");
    QCOMPARE(RegisterMember(DbConnection(), number, QStringLiteral("first-1")),
             std::optional(Registration::Registered));
    QCOMPARE(RegisterMember(DbConnection(), number, QStringLiteral("second-2")),
             std::optional(Registration::Taken));
    QCOMPARE(ReadMemberStatus(DbConnection(), number), std::optional(MemberStatus::Active));

    // The window of a desk that saw the number free says so when another took it.
    ScriptedDialogs dialogs;
    dialogs.answerInput(QStringLiteral("second-2"));
    QVERIFY(!LogIn(number, QStringLiteral("second-2")));
    QCOMPARE(dialogs.messages, QStringList{kWrongPassword});
    QVERIFY(LogIn(number, QStringLiteral("first-1")));
    QCOMPARE(errors_, QStringList());
}

// The server goes away between two logins: the window says so and stays, and works again
// once the server is back.
void TestEnforcedLogin::aStoppedServerKeepsTheWindow() {
    QCOMPARE(ReadMemberStatus(DbConnection(), kPharmacy), std::optional(MemberStatus::Active));
    superuserValue(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(database_),
                   true);
    const auto allowAgain = qScopeGuard([this] {
        superuserValue(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(database_),
                       true);
    });
    superuserValue(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                  "WHERE datname = '%1' AND usename <> 'postgres'")
                       .arg(database_),
                   true);

    ScriptedDialogs dialogs;
    LoginDialog window;
    Box(window, "TextID")->setText(kPharmacy);
    Box(window, "TextPassword")->setText(PasswordOf(kPharmacy));
    ClickNamed(window, QStringLiteral("Command2"));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(errors_.first().startsWith(QStringLiteral("تعذر تسجيل الدخول: خادم قاعدة البيانات")));
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(Box(window, "TextID")->isEnabled());
    QVERIFY(!CurrentAccount.loggedIn());

    superuserValue(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(database_), true);
    ClickNamed(window, QStringLiteral("Command2"));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(CurrentAccount.storeid, kPharmacy);
    QCOMPARE(errors_.size(), 1);
    QVERIFY(dialogs.messages.isEmpty());

    // A desk that starts while nothing answers at the server's address says so too.
    ConnectionSettings nowhere = Settings().connection;
    nowhere.port = 1;
    auto unreachable = std::make_unique<Gateway>(nowhere);
    unreachable->setErrorSink([this](const QString& error) { errors_ << error; });
    InstallGateway(std::move(unreachable));
    QVERIFY(!LogIn(kPharmacy, PasswordOf(kPharmacy)));
    QCOMPARE(errors_.size(), 2);
    QVERIFY(errors_.last().startsWith(QStringLiteral("خادم قاعدة البيانات لا يرد")));
}

// PgBouncer checks the password itself and refuses it in words of its own; the desk still
// says that the password is wrong, and the right one logs in through the pool.
void TestEnforcedLogin::aDeskBehindPgBouncerLogsInToo() {
    RUKNA_REQUIRE_POOLED_SERVER(ports);
    ConnectionSettings pooled = Settings().connection;
    const auto restore = qScopeGuard([this, direct = pooled] {
        Settings().connection = direct;
        init();
    });
    pooled.port = ports->pgbouncer;
    pooled.transactionPooling = true;
    Settings().connection = pooled;
    init();

    ScriptedDialogs dialogs;
    QVERIFY(!LogIn(kPharmacy, PasswordOf(kOtherPharmacy)));
    QCOMPARE(dialogs.messages, QStringList{kWrongPassword});
    QVERIFY(LogIn(kPharmacy, PasswordOf(kPharmacy)));
    QCOMPARE(DbConnection().settings().port, ports->pgbouncer);
    QCOMPARE(DbConnection().settings().user, MemberRole(kPharmacy));
    QCOMPARE(CurrentAccount.storeid, kPharmacy);
    QCOMPARE(errors_, QStringList());
}

// A desk whose settings reach the server through ODBC cannot log members in as their own
// roles: it says so instead of working as the guest.
void TestEnforcedLogin::aDeskOnOdbcIsToldToConnectDirectly() {
    ConnectionSettings odbc;
    odbc.backend = Backend::Odbc;
    odbc.odbcDialect = Backend::Postgres;
    odbc.odbcConnectionString = QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;"
                                               "Port=%1;Database=%2;Uid=rukna_guest;Pwd=%3;")
                                    .arg(port_)
                                    .arg(database_, TestGuestPassword());
    Gateway gateway(odbc, QStringLiteral("enforced_odbc"));
    QStringList errors;
    gateway.setErrorSink([&errors](const QString& error) { errors << error; });
    QVERIFY(!gateway.open());
    QVERIFY(!gateway.isOpen());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("backend=postgres")),
             qPrintable(errors.first()));
}

// The operator's menu and commands follow the server's operator role; a pharmacy whose
// own settings name it the operator, with every code, gets nothing of them.
void TestEnforcedLogin::theServerNamesTheOperator() {
    OperatorSettings& claimed = Settings().operators;
    claimed.account = kPharmacy;
    claimed.clearCode = QStringLiteral("902817364");
    claimed.allOrdersCode = QStringLiteral("5172839");
    const QString before = checksum();

    ScriptedDialogs dialogs;
    MainWindow window;
    QAction* operatorMenu = window.findChild<QMenu*>(QStringLiteral("MnuIdara"))->menuAction();
    const auto logInFromTheMenu = [&](const QString& number) {
        dialogs.onModal(QStringLiteral("FormLogin"), [&](QDialog& login) {
            Box(login, "TextID")->setText(number);
            Box(login, "TextPassword")->setText(PasswordOf(number));
            ClickNamed(login, QStringLiteral("Command2"));
        });
        window.findChild<QAction*>(QStringLiteral("MnuLogintoapp"))->trigger();
    };

    logInFromTheMenu(kPharmacy);
    QCOMPARE(CurrentAccount.storeid, kPharmacy);
    QVERIFY(!operatorMenu->isVisible());
    QVERIFY(!IsOperatorAccount());
    for (const char* command : {"mnuidarastoredataedit", "MnuFuncAllx", "MNuFunctionDEl7"}) {
        dialogs.answerInput(claimed.allOrdersCode);
        window.findChild<QAction*>(QLatin1String(command))->trigger();
        QCOMPARE(dialogs.messages.last(), kNoRights);
    }
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.modals, QStringList{QStringLiteral("FormLogin")}); // nothing asked
    QVERIFY(dialogs.questions.isEmpty());

    logInFromTheMenu(kOperator);
    QCOMPARE(CurrentAccount.storeid, kOperator);
    QVERIFY(CurrentAccount.serverOperator);
    QVERIFY(operatorMenu->isVisible());
    // The server's operator is not asked for a code that its desk does not even hold.
    Settings().operators = OperatorSettings{};
    window.findChild<QAction*>(QStringLiteral("MnuFuncAllx"))->trigger();
    window.findChild<QAction*>(QStringLiteral("mnuidarastoredataedit"))->trigger();
    QCOMPARE(dialogs.modals,
             (QStringList{QStringLiteral("FormLogin"), QStringLiteral("FormLogin"),
                          QStringLiteral("FormAllOrders"), QStringLiteral("FormStoreData")}));
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(checksum(), before);
}

void TestEnforcedLogin::theDatabaseOwnerResetsTheDatabase() {
    QVERIFY(LogIn(kOperator, PasswordOf(kOperator)));
    Settings().operators.resetCode = QStringLiteral("418273645");
    const QString before = checksum();
    ScriptedDialogs dialogs;
    dialogs.answerInput(Settings().operators.resetCode);
    ResetDatabase();
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages.first().contains(QStringLiteral("مالك قاعدة البيانات")));
    QVERIFY(dialogs.messages.first().contains(QStringLiteral("rukna --setup-server")));
    QCOMPARE(dialogs.modals, QStringList()); // no code asked
    QCOMPARE(checksum(), before);
    QCOMPARE(errors_, QStringList());
}

RUKNA_TEST_MAIN(TestEnforcedLogin)
#include "test_enforced_login.moc"
