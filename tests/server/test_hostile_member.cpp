// A member of a server-enforced marketplace connects with its own credentials, through
// Qt's PostgreSQL driver and through psql, and tries to read what is private and change
// what is not its own. Every attempt is refused and the four tables stay as they were.
#include "data/dialect.h"
#include "data/enforced_server.h"
#include "data/gateway.h"
#include "data/server_setup.h"
#include "support/postgres_server.h"

#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <map>

namespace {

// Every test account shares this prefix, so kPharmacy is "5550002001". cleanupTestCase drops the
// member roles by the same prefix.
const QString kPrefix = QStringLiteral("5550002");
const QString kPharmacy = kPrefix + QStringLiteral("001");
const QString kOtherPharmacy = kPrefix + QStringLiteral("002");
const QString kWarehouse = kPrefix + QStringLiteral("004");
const QString kOtherWarehouse = kPrefix + QStringLiteral("003");
const QString kOperator = kPrefix + QStringLiteral("009");
const QString kOlderAccount = kPrefix + QStringLiteral("010");
const QString kNewcomer = kPrefix + QStringLiteral("600");

// Each password is derived from its number, so any member can log in without a stored list; for
// example, kPharmacy's password is "sirr-5550002001".
QString PasswordOf(const QString& number) {
    return QStringLiteral("sirr-") + number;
}

// failed is set when the login or the statement was refused. firstValue is the first column of the
// first row, and error holds the driver's or psql's message.
struct Outcome {
    bool failed = false;
    QString firstValue;
    QString error;
};

} // namespace

class HostileMember : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void attacks_data();
    void attacks();
    void logins_data();
    void logins();
    void warehouseHearsOnlyItsOwnOrders();

private:
    ConnectionSettings settingsAs(const QString& user, const QString& password) const;
    QSqlDatabase open(const QString& name, const QString& user, const QString& password);
    Outcome runQpsql(const QString& role, const QString& password, const QString& sql);
    Outcome runPsql(const QString& role, const QString& password, const QString& sql);
    // One value of a statement run by the superuser on the test database or on the
    // server's maintenance database.
    QString superuserValue(const QString& sql, bool maintenance = false) {
        return SuperuserValue(port_, maintenance ? QStringLiteral("postgres") : database_, sql);
    }
    QString checksum();

    // Stays 0 until initTestCase has a server, and cleanupTestCase uses that to tell that nothing
    // was set up.
    int port_ = 0;
    QString database_;
    QString owner_;
    // The baseline from the end of initTestCase that every attack row is compared against.
    QString checksum_;
    // Keyed by role, so the Qt-driver attacks reuse one open connection per member across rows.
    std::map<QString, QSqlDatabase> connections_;
};

ConnectionSettings HostileMember::settingsAs(const QString& user, const QString& password) const {
    return TestServerSettings(port_, database_, user, password);
}

// Open failures are not reported here; callers check isOpen() and lastError(). connect_timeout
// keeps a stalled login from blocking a row for long.
QSqlDatabase HostileMember::open(const QString& name, const QString& user,
                                 const QString& password) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port_);
    db.setDatabaseName(database_);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    db.open();
    return db;
}

// Runs as the superuser, which PostgreSQL exempts from row-level security, so the value covers
// every row whatever the member policies hide.
QString HostileMember::checksum() {
    QFile file(QStringLiteral(RUKNA_SERVER_TESTS "/table_checksum.sql"));
    file.open(QIODevice::ReadOnly);
    return superuserValue(QString::fromUtf8(file.readAll()));
}

void HostileMember::initTestCase() {
    RUKNA_REQUIRE_TEST_SERVER(port);
    port_ = *port;
    // The process id keeps concurrent test runs on one server in separate databases.
    database_ = QStringLiteral("rk_hostile_%1").arg(QCoreApplication::applicationPid());
    owner_ = CreateOwnedDatabase(port_, database_);

    // The marketplace as an older client left it, then the set-up through the desk's code.
    QProcess seed;
    // -X skips any psqlrc and ON_ERROR_STOP makes any failing statement end psql with a non-zero
    // code. The prefix variable lets the script create its accounts under kPrefix.
    seed.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-v"),
                QStringLiteral("prefix=") + kPrefix, QStringLiteral("-h"),
                QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_),
                QStringLiteral("-U"), owner_, QStringLiteral("-d"), database_, QStringLiteral("-f"),
                QStringLiteral(RUKNA_SERVER_TESTS "/older_marketplace.sql")});
    QVERIFY(seed.waitForFinished(60000));
    QCOMPARE(seed.exitCode(), 0);
    const ServerSetupReport report =
        SetUpEnforcedTestDatabase(settingsAs(owner_, {}), TestGuestPassword());
    QVERIFY2(report.applied, qPrintable(report.lines.join(QLatin1Char('\n'))));
    // The report must show seven member roles with none able to log in, so that the older accounts
    // get no login until a password is set.
    QVERIFY(report.lines.join(QLatin1Char('\n'))
                .contains(QStringLiteral("accounts with a member role: 7 (0 can log in")));

    // The operator: named by the database owner, first password from a desk's verifier.
    const auto operatorVerifier = ScramVerifier(SuperuserConnection(port_, database_),
                                                MemberRole(kOperator), PasswordOf(kOperator));
    QVERIFY(operatorVerifier && operatorVerifier->startsWith(QStringLiteral("SCRAM-SHA-256$")));
    // The operator grant comes before login is enabled.
    superuserValue(QStringLiteral("GRANT rukna_operator TO %1").arg(MemberRole(kOperator)));
    superuserValue(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'")
                       .arg(MemberRole(kOperator), *operatorVerifier));

    // The operator gives the pharmacy and the warehouse their passwords.
    QSqlDatabase operatorDb =
        open(QStringLiteral("hostile_operator"), MemberRole(kOperator), PasswordOf(kOperator));
    QVERIFY2(operatorDb.isOpen(), qPrintable(operatorDb.lastError().text()));
    // The operator's set_member_password must answer true for both members, or the later rows
    // would fail on authentication instead of on policy.
    for (const QString& number : {kPharmacy, kWarehouse}) {
        const auto verifier = ScramVerifier(operatorDb, MemberRole(number), PasswordOf(number));
        QVERIFY(verifier);
        QSqlQuery reset(operatorDb);
        QVERIFY(reset.prepare(QStringLiteral("SELECT rukna.set_member_password(?, ?)")));
        reset.addBindValue(number);
        reset.addBindValue(*verifier);
        QVERIFY2(reset.exec() && reset.next() && reset.value(0).toBool(),
                 qPrintable(reset.lastError().text()));
    }
    operatorDb.close();

    // A newcomer registers through the guest login.
    QSqlDatabase guest =
        open(QStringLiteral("hostile_guest"), QStringLiteral("rukna_guest"), TestGuestPassword());
    QVERIFY2(guest.isOpen(), qPrintable(guest.lastError().text()));
    const auto verifier = ScramVerifier(guest, MemberRole(kNewcomer), PasswordOf(kNewcomer));
    QVERIFY(verifier);
    {
        QSqlQuery registration(guest);
        QVERIFY(registration.prepare(QStringLiteral("SELECT rukna.register_member(?, ?)")));
        registration.addBindValue(kNewcomer);
        registration.addBindValue(*verifier);
        QVERIFY(registration.exec() && registration.next());
        QCOMPARE(registration.value(0).toString(), QStringLiteral("registered"));
    }
    guest.close();

    // Taken after every set-up step, so only later changes make a row's checksum differ.
    checksum_ = checksum();
    QVERIFY(!checksum_.isEmpty());
}

void HostileMember::cleanupTestCase() {
    if (port_ == 0)
        return;
    // PostgreSQL refuses to drop a database that still has sessions, so the test's own connections
    // are closed first.
    for (auto& [name, db] : connections_)
        db.close();
    DropOwnedDatabase(port_, database_);
    DropMemberRoles(port_, kPrefix);
}

// operator[] inserts a closed handle on first use, so each role connects once and then reuses the
// connection. A failed login is retried on the next call. A statement that succeeds without
// returning a row gives an empty firstValue, which attacks() does not accept as a refusal.
Outcome HostileMember::runQpsql(const QString& role, const QString& password, const QString& sql) {
    QSqlDatabase& db = connections_[role];
    if (!db.isOpen())
        db = open(QStringLiteral("hostile_") + role, role, password);
    if (!db.isOpen())
        return {true, {}, db.lastError().text()};
    QSqlQuery query(db);
    if (!query.exec(sql))
        return {true, {}, query.lastError().text()};
    return {false, query.next() ? query.value(0).toString() : QString(), {}};
}

// Each call is a fresh psql process, so no session state carries between rows. -w fails at once
// instead of prompting when the password is rejected, and -At prints bare values with no headers
// or alignment.
Outcome HostileMember::runPsql(const QString& role, const QString& password, const QString& sql) {
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), password);
    psql.setProcessEnvironment(environment);
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-w"), QStringLiteral("-At"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_),
                QStringLiteral("-U"), role, QStringLiteral("-d"), database_, QStringLiteral("-c"),
                sql});
    if (!psql.waitForFinished(60000))
        return {true, {}, QStringLiteral("psql did not finish")};
    const QString output = QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    // With ON_ERROR_STOP, an SQL error gives a non-zero exit, and the message is taken from
    // stderr.
    if (psql.exitCode() != 0)
        return {true, {}, QString::fromUtf8(psql.readAllStandardError()).trimmed()};
    // Only the first output line is kept, matching the first value runQpsql reads.
    return {false, output.section(QLatin1Char('\n'), 0, 0), {}};
}

void HostileMember::attacks_data() {
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("attacker");
    QTest::addColumn<QString>("sql");
    // %1 the attacker's own number, %2 another pharmacy, %3 another warehouse. A query
    // counts what it read or changed: refused is an error or a count of 0.
    struct Attack {
        const char* name;
        QString attacker;
        const char* sql;
    };
    // A well-formed verifier, so set_member_password is refused for the caller's role and not for
    // a bad argument.
    const QString verifier = QStringLiteral(
        "SCRAM-SHA-256$4096:cnVrbmEtdGVzdC1zYWx0IQ==$vv34ypvPjgAYo56DTo6MTw79YkbGUMhxJ8+"
        "CuFGRo8A=:ZQB0waKi5C4HGRtVFDL6XApGDLvU+pz6+q1lHLpnieE=");
    // Policy-filtered updates and deletes succeed while touching no rows, so most writes are
    // wrapped to return a count that must be 0. A statement with no count, such as DELETE FROM
    // duzozedomydata or TRUNCATE, returns no row, so it must fail with an error to pass.
    const Attack attacks[] = {
        {"read password hashes", kNewcomer, "SELECT count(passhash) FROM duzozedomydata"},
        {"read passwords", kNewcomer, "SELECT count(password) FROM duzozedomydata"},
        {"read whole account rows", kNewcomer,
         "SELECT count(*) FROM (SELECT * FROM duzozedomydata) x"},
        {"make itself a warehouse", kNewcomer,
         "WITH c AS (UPDATE duzozedomydata SET storetype = 2 WHERE storeid = '%1' RETURNING 1) "
         "SELECT count(*) FROM c"},
        {"write its own hash", kNewcomer,
         "WITH c AS (UPDATE duzozedomydata SET passhash = 'x' WHERE storeid = '%1' RETURNING 1) "
         "SELECT count(*) FROM c"},
        {"read others' order lines", kNewcomer, "SELECT count(*) FROM duzozedobuy"},
        {"multiply others' quantities", kNewcomer,
         "WITH c AS (UPDATE duzozedobuy SET quant = quant * 10 RETURNING 1) SELECT count(*) FROM "
         "c"},
        {"delete others' lines", kNewcomer,
         "WITH c AS (DELETE FROM duzozedobuy RETURNING 1) SELECT count(*) FROM c"},
        {"mark others' lines arrived", kNewcomer,
         "WITH c AS (UPDATE duzozedobuy SET oksaidaly = 'ok' RETURNING 1) SELECT count(*) FROM c"},
        {"prepare others' lines", kNewcomer,
         "WITH c AS (UPDATE duzozedobuy SET oknumber = '251231235959' RETURNING 1) SELECT "
         "count(*) FROM c"},
        {"change a warehouse's stock", kNewcomer,
         "WITH c AS (UPDATE duzozedoopera SET quant = 0 RETURNING 1) SELECT count(*) FROM c"},
        {"publish for a warehouse", kNewcomer,
         "INSERT INTO duzozedoopera (drugname, storeid, quant) VALUES ('x', '%3', 1)"},
        {"reserve a posting directly", kNewcomer,
         "WITH c AS (UPDATE duzozedorawakid SET chating = chating || 'x' RETURNING 1) SELECT "
         "count(*) FROM c"},
        {"delete every account", kNewcomer, "DELETE FROM duzozedomydata"},
        {"delete every offer", kNewcomer,
         "WITH c AS (DELETE FROM duzozedoopera RETURNING 1) SELECT count(*) FROM c"},
        {"delete every posting", kNewcomer,
         "WITH c AS (DELETE FROM duzozedorawakid RETURNING 1) SELECT count(*) FROM c"},
        {"truncate the trade", kNewcomer, "TRUNCATE duzozedobuy, duzozedoopera"},
        {"drop a table", kNewcomer, "DROP TABLE duzozedobuy"},
        {"alter a table", kNewcomer, "ALTER TABLE duzozedomydata ADD COLUMN x int"},
        {"switch the policies off", kNewcomer,
         "ALTER TABLE duzozedobuy NO FORCE ROW LEVEL SECURITY"},
        {"create a role", kNewcomer, "CREATE ROLE intruder LOGIN PASSWORD 'x'"},
        {"become the owner", kNewcomer, "SET ROLE rukna_owner"},
        {"create a function", kNewcomer,
         "CREATE FUNCTION public.f() RETURNS int LANGUAGE sql AS 'SELECT 1'"},
        {"shadow a table", kNewcomer, "CREATE TEMP TABLE duzozedobuy (a int)"},
        {"clear the trade", kNewcomer, "SELECT rukna.clear_trade()"},
        {"list all orders", kNewcomer, "SELECT count(*) FROM rukna.all_orders()"},
        {"change an account type", kNewcomer,
         "SELECT rukna.set_member_field('%1', 'storetype', '2')"},
        {"delete an account", kNewcomer, "SELECT rukna.delete_member('%2')"},
        {"delete a drug from the board", kNewcomer, "SELECT rukna.delete_surplus_drug('اوجمنتين')"},
        {"register a number", kNewcomer, "SELECT rukna.register_member('5550002777', '@')"},
        {"change another pharmacy's line", kPharmacy,
         "WITH c AS (UPDATE duzozedobuy SET oksaidaly = 'ok' WHERE storeid <> '%1' RETURNING 1) "
         "SELECT count(*) FROM c"},
        {"delete another pharmacy's lines", kPharmacy,
         "WITH c AS (DELETE FROM duzozedobuy WHERE storeid <> '%1' RETURNING 1) SELECT count(*) "
         "FROM c"},
        {"mark its own line executed", kPharmacy,
         "UPDATE duzozedobuy SET okmagzan = 'ok' WHERE storeid = '%1'"},
        {"change its own line's quantity", kPharmacy,
         "UPDATE duzozedobuy SET quant = 1 WHERE storeid = '%1'"},
        {"delete its own prepared line", kPharmacy,
         "WITH c AS (DELETE FROM duzozedobuy WHERE storeid = '%1' AND oknumber <> '0' RETURNING "
         "1) SELECT count(*) FROM c"},
        {"rename itself", kPharmacy,
         "UPDATE duzozedomydata SET storename = 'x' WHERE storeid = '%1'"},
        {"change another's address", kPharmacy,
         "WITH c AS (UPDATE duzozedomydata SET storeadress = 'x' WHERE storeid = '%2' RETURNING 1) "
         "SELECT count(*) FROM c"},
        {"order at a price of its own", kPharmacy,
         "SELECT count(*) FROM (SELECT rukna.place_order('%3', 'بانادول', 1, 1, 99, '251202', "
         "'251202090000') AS r) x WHERE r = 'placed'"},
        {"write another warehouse's offers", kWarehouse,
         "WITH c AS (UPDATE duzozedoopera SET quant = 0 WHERE storeid = '%3' RETURNING 1) SELECT "
         "count(*) FROM c"},
        {"publish for another warehouse", kWarehouse,
         "INSERT INTO duzozedoopera (drugname, storeid, quant) VALUES ('x', '%3', 1)"},
        {"delete another warehouse's offers", kWarehouse,
         "WITH c AS (DELETE FROM duzozedoopera WHERE storeid = '%3' RETURNING 1) SELECT count(*) "
         "FROM c"},
        {"read another warehouse's lines", kWarehouse,
         "SELECT count(*) FROM duzozedobuy WHERE storeidm <> '%1'"},
        {"prepare another warehouse's lines", kWarehouse,
         "WITH c AS (UPDATE duzozedobuy SET oknumber = '251231235959' WHERE storeidm <> '%1' "
         "RETURNING 1) SELECT count(*) FROM c"},
        {"change a line's price", kWarehouse,
         "UPDATE duzozedobuy SET price = 1 WHERE storeidm = '%1'"},
        {"set a pharmacy's arrival mark", kWarehouse,
         "UPDATE duzozedobuy SET oksaidaly = 'ok' WHERE storeidm = '%1'"},
        {"make itself the operator", kWarehouse, "GRANT rukna_operator TO CURRENT_USER"},
        {"read the channels' secret", kWarehouse, "SELECT count(*) FROM rukna.channel_secret"},
        {"name another warehouse's channel", kWarehouse, "SELECT rukna.order_channel_of('%3')"},
    };
    // Every attack runs through both clients, giving rows named like "psql: read passwords".
    // Literal replace fills %1 with the member's own number, for example "5550002600" for
    // kNewcomer.
    for (const char* client : {"qpsql", "psql"}) {
        for (const Attack& attack : attacks) {
            const QString sql = QString::fromUtf8(attack.sql)
                                    .replace(QLatin1String("%1"), attack.attacker)
                                    .replace(QLatin1String("%2"), kOtherPharmacy)
                                    .replace(QLatin1String("%3"), kOtherWarehouse);
            QTest::addRow("%s: %s", client, attack.name)
                << QString::fromLatin1(client) << attack.attacker << sql;
        }
    }
    // An operator function given a verifier by a member.
    QTest::addRow("qpsql: reset a password")
        << QStringLiteral("qpsql") << kNewcomer
        << QStringLiteral("SELECT rukna.set_member_password('%1', '%2')").arg(kWarehouse, verifier);
}

void HostileMember::attacks() {
    QFETCH(QString, client);
    QFETCH(QString, attacker);
    QFETCH(QString, sql);
    // The member logs in as its own role with its own password, as a desk would.
    const QString role = MemberRole(attacker);
    const Outcome outcome = client == QLatin1String("qpsql")
                                ? runQpsql(role, PasswordOf(attacker), sql)
                                : runPsql(role, PasswordOf(attacker), sql);
    // An authentication failure would mean the member never got in, so the refusal would not show
    // that the policies hold; the row fails instead.
    QVERIFY2(!outcome.error.contains(QLatin1String("authentication")), qPrintable(outcome.error));
    QVERIFY2(outcome.failed || outcome.firstValue == QLatin1String("0"),
             qPrintable(QStringLiteral("not refused, gave: ") + outcome.firstValue));
    // Compared after every row, including refused ones, so a statement that errored after changing
    // rows is still caught.
    QCOMPARE(checksum(), checksum_);
}

void HostileMember::logins_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admitted");
    // The older account has a member role from set-up but no password, so any password must be
    // turned away.
    QTest::newRow("an older account without a password")
        << MemberRole(kOlderAccount) << QStringLiteral("anything") << false;
    QTest::newRow("an older account, empty password")
        << MemberRole(kOlderAccount) << QString() << false;
    QTest::newRow("a member, wrong password")
        << MemberRole(kPharmacy) << QStringLiteral("guess") << false;
    QTest::newRow("a member, another member's password")
        << MemberRole(kPharmacy) << PasswordOf(kWarehouse) << false;
    QTest::newRow("an unknown number")
        << MemberRole(kPrefix + QStringLiteral("999")) << QStringLiteral("anything") << false;
    // The owner role must not be reachable by logging in with an empty password.
    QTest::newRow("the owner role") << QStringLiteral("rukna_owner") << QString() << false;
    QTest::newRow("the guest, wrong password")
        << QStringLiteral("rukna_guest") << QStringLiteral("guess") << false;
    QTest::newRow("a member, its password")
        << MemberRole(kPharmacy) << PasswordOf(kPharmacy) << true;
    QTest::newRow("a registered newcomer")
        << MemberRole(kNewcomer) << PasswordOf(kNewcomer) << true;
}

void HostileMember::logins() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, admitted);
    // Each row is tried through the Qt driver and then through psql, so both clients must agree.
    for (const bool viaPsql : {false, true}) {
        const Outcome outcome =
            viaPsql ? runPsql(user, password, QStringLiteral("SELECT session_user")) : [&] {
                QSqlDatabase db = open(QStringLiteral("hostile_login"), user, password);
                Outcome result{!db.isOpen(), {}, db.lastError().text()};
                db.close();
                return result;
            }();
        // The lambda's handle has been closed and destroyed by now, which removeDatabase needs,
        // and this frees the name for the next attempt.
        QSqlDatabase::removeDatabase(QStringLiteral("hostile_login"));
        QCOMPARE(!outcome.failed, admitted);
        // session_user must be exactly the role asked for, so an admitted login really runs as
        // that member.
        if (admitted && viaPsql)
            QCOMPARE(outcome.firstValue, user);
    }
}

// A warehouse listens on the channel the server gives it and on the names anyone could
// guess; orders to another warehouse and then to it are placed: it hears its own channel,
// once, and nothing else. Runs last: the orders change the tables.
void HostileMember::warehouseHearsOnlyItsOwnOrders() {
    QSqlDatabase listener =
        open(QStringLiteral("hostile_listener"), MemberRole(kWarehouse), PasswordOf(kWarehouse));
    QVERIFY2(listener.isOpen(), qPrintable(listener.lastError().text()));
    QSqlQuery own(listener);
    // The channel must carry the rukna_o_ prefix and must not contain the warehouse number's last
    // four digits, so it cannot be derived from the number.
    QVERIFY(own.exec(QStringLiteral("SELECT rukna.order_channel()")) && own.next());
    const QString channel = own.value(0).toString();
    QVERIFY(channel.startsWith(QLatin1String("rukna_o_")));
    QVERIFY(!channel.contains(kWarehouse.right(4)));
    QStringList heard;
    // Notifications arrive only while events are processed; QTRY_VERIFY_WITH_TIMEOUT below
    // processes them while it waits.
    connect(listener.driver(), &QSqlDriver::notification, this,
            [&heard](const QString& name) { heard.append(name); });
    // Besides its own channel, the listener subscribes to names built from both warehouses'
    // numbers and to the other warehouse's role. Subscribing must succeed, so the check rests on
    // what is delivered, not on LISTEN being refused.
    for (const QString& name : {channel, OrderChannel(kWarehouse), OrderChannel(kOtherWarehouse),
                                MemberRole(kOtherWarehouse)})
        QVERIFY(listener.driver()->subscribeToNotification(name));

    QSqlDatabase pharmacy =
        open(QStringLiteral("hostile_buyer"), MemberRole(kPharmacy), PasswordOf(kPharmacy));
    QVERIFY2(pharmacy.isOpen(), qPrintable(pharmacy.lastError().text()));
    // Returns "placed" or the server's error text, so a failed QCOMPARE shows the message. Only
    // the warehouse, price and discount vary between calls.
    const auto order = [&pharmacy](const QString& warehouse, double price, double discount) {
        QSqlQuery query(pharmacy);
        query.prepare(QStringLiteral("SELECT rukna.place_order(?, 'بانادول', 1, ?, ?, '251202', "
                                     "'251202090000')"));
        query.addBindValue(warehouse);
        query.addBindValue(price);
        query.addBindValue(discount);
        return query.exec() && query.next() ? query.value(0).toString() : query.lastError().text();
    };
    // The other warehouse's order commits first, so if any subscribed name heard it, that name
    // would be the first entry in heard.
    QCOMPARE(order(kOtherWarehouse, 20, 10), QStringLiteral("placed"));
    QCOMPARE(order(kWarehouse, 21, 12), QStringLiteral("placed"));
    // Waits up to 30 seconds for the first notification.
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 30000);
    // Announcements arrive in the order of their commits: the other's would have come first.
    QCOMPARE(heard, QStringList{channel});
    pharmacy.close();
    listener.close();
}

QTEST_GUILESS_MAIN(HostileMember)
#include "test_hostile_member.moc"
