/*
 * Checks how the program's database connection behaves when the server fails partway through its
 * work. ThrowawayServer runs a private PostgreSQL cluster in a temporary folder, and the test can
 * stop and start it on the same port. InstallClient installs the program's Gateway with an error
 * sink, so each test can count the reports it produced. StopServerHalfway combines a sleeping
 * trigger with a watcher thread that stops the server once a session sleeps in that trigger, which
 * leaves a transaction cut in half. Each test starts with REQUIRE_SERVER, or with a temporary
 * SQLite file, and then installs the client before it seeds any rows.
 */
#include "data/gateway.h"
#include "offers/price_list_upload.h"
#include "purchasing/order_placement.h"
#include "scale/worker_runs.h"
#include "session/current_account.h"
#include "support/skip_without_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace scale;

namespace {

// A free TCP port on 127.0.0.1, as the system hands one out.
int FreePort() {
    // The address is value-initialised, so sin_port is 0 and bind lets the system choose the port;
    // getsockname then reads back the one it chose.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    // If either call fails, port stays 0 and is still returned after the socket is closed.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A PostgreSQL server of this test's own, in a temporary folder, that the test may
// stop and start again without disturbing anybody else's.
class ThrowawayServer {
public:
    // Builds and starts the cluster, or records in unavailable_ why it could not, so that
    // REQUIRE_SERVER can skip the test.
    ThrowawayServer() {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Each folder with a pg_ctl overwrites bin_, so the last matching folder in the listing's
        // name order is the one used.
        for (const QString& version : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
            if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
                bin_ = bin;
        }
        if (bin_.isEmpty()) {
            unavailable_ = QStringLiteral("no PostgreSQL server programs in /usr/lib/postgresql");
            return;
        }
        // The port is chosen once, and every later start() reuses it, so settings() stays valid
        // across a stop and a restart.
        port_ = FreePort();
        // initdb refuses to run as root: the cluster belongs to the user postgres.
        if (::geteuid() == 0) {
            // When running as root, initdb and pg_ctl run as postgres through runuser (see run),
            // so that user must own the temporary folder for the data folder to be created inside
            // it.
            const passwd* postgres = ::getpwnam("postgres");
            if (!postgres || ::chown(QFile::encodeName(folder_.path()).constData(),
                                     postgres->pw_uid, postgres->pw_gid) != 0) {
                unavailable_ = QStringLiteral("running as root without a postgres user");
                return;
            }
        }
        // Trust authentication with the superuser postgres means connections need no password.
        // UTF8 encoding stores the Arabic drug names. On failure the message carries the output of
        // the last program that ran.
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataFolder(), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")}) ||
            !start())
            unavailable_ = QStringLiteral("could not start a PostgreSQL server: %1").arg(output_);
    }
    // Stops the server only if the constructor brought it up. folder_ is destroyed after this
    // body, so the data is removed only once the server has stopped.
    ~ThrowawayServer() {
        if (!unavailable_)
            stop();
    }
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    const std::optional<QString>& unavailable() const { return unavailable_; }

    // Connects as postgres to the default database. The 2-second connect timeout makes attempts
    // made while the server is down fail quickly instead of hanging.
    ConnectionSettings settings() const {
        ConnectionSettings settings;
        settings.backend = Backend::Postgres;
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = port_;
        settings.database = QStringLiteral("postgres");
        settings.user = QStringLiteral("postgres");
        settings.connectTimeoutSeconds = 2;
        return settings;
    }

    bool start() {
        return run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataFolder(), QStringLiteral("-l"),
                    folder_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                    QStringLiteral("-o"),
                    QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c "
                                   "unix_socket_directories=%2 -c fsync=off")
                        .arg(port_)
                        .arg(folder_.path()),
                    QStringLiteral("start")});
    }
    // A fast shutdown: the server ends every session, rolling back open transactions.
    bool stop() {
        // With -w, pg_ctl waits until the server is gone, so code that runs after a successful
        // stop() can rely on every session having ended.
        return run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"),
                    QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    }

private:
    QString dataFolder() const { return folder_.filePath(QStringLiteral("data")); }

    // Succeeds only if the program finishes within 60 seconds with a normal exit and exit code 0.
    // output_ is overwritten on every call, whether or not the call succeeded.
    bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        const QString path = bin_ + QLatin1Char('/') + program;
        if (::geteuid() == 0)
            process.start(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                      QStringLiteral("--"), path} +
                              arguments);
        else
            process.start(path, arguments);
        const bool ok = process.waitForFinished(60000) &&
                        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        output_ = QString::fromLocal8Bit(process.readAllStandardOutput() +
                                         process.readAllStandardError());
        return ok;
    }

    // Holds the cluster's data folder, server.log and the Unix socket.
    QTemporaryDir folder_;
    QString bin_;
    int port_ = 0;
    QString output_;
    // Empty while the server was started by the constructor; otherwise holds the reason it could
    // not be.
    std::optional<QString> unavailable_;
};

// Declares the server in the caller's scope and skips the test with the recorded reason when no
// server could be started.
#define REQUIRE_SERVER(server)                                                                     \
    ThrowawayServer server;                                                                        \
    if (server.unavailable())                                                                      \
        RUKNA_SKIP_WITHOUT_SERVER(qPrintable(*server.unavailable()));

// The program's connection on the settings, its reports collected.
void InstallClient(const ConnectionSettings& settings, QStringList& errors) {
    // The sink appends to the caller's list by reference, so each test declares errors before
    // installing and compares errors.size() after each step.
    auto gateway = std::make_unique<Gateway>(settings);
    gateway->setErrorSink([&errors](const QString& error) { errors.append(error); });
    InstallGateway(std::move(gateway));
}

// Rows of a query on a connection of the test's own, "|" between columns.
QStringList Rows(const ConnectionSettings& settings, const QString& sql) {
    // Uses its own connection named reader, so that checking rows never goes through the program's
    // connection or its reports.
    Gateway reader(settings, QStringLiteral("reader"));
    QStringList rows;
    auto query = reader.select(sql);
    // A failed query yields one row with this text, so any comparison against the expected rows
    // fails visibly.
    if (!query)
        return {QStringLiteral("the query failed")};
    // For example, a line with quant 2 and dateelong 240501110000 becomes "2|240501110000".
    while (query->next()) {
        QStringList cells;
        for (int c = 0; c < query->record().count(); ++c)
            cells.append(query->value(c).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// A trigger that holds the statement firing it, so that the server can be stopped
// while a transaction is halfway.
const QString kHoldFunction =
    QStringLiteral("CREATE FUNCTION hold_halfway() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN PERFORM pg_sleep(60); RETURN NULL; END $$");

// Runs the action on the program's connection; once one of the server's sessions sleeps
// in the trigger, the server is stopped under it.
void StopServerHalfway(ThrowawayServer& server, const std::function<void()>& action) {
    // stopped is written only by the thread and read after join(), so the read sees the thread's
    // result.
    bool stopped = false;
    // The watcher opens its own QSqlDatabase inside the thread because the program's connection is
    // busy and blocked in the action on the calling thread.
    std::thread stopper([&] {
        // A bare connection of this thread's own, which reports nothing.
        const QString name = QStringLiteral("watcher");
        {
            const ConnectionSettings settings = server.settings();
            QSqlDatabase watcher = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            watcher.setHostName(settings.server);
            watcher.setPort(settings.port);
            watcher.setUserName(settings.user);
            watcher.setDatabaseName(settings.database);
            // Polling ends when the open fails, when a sleeping session appears, or after 20
            // seconds. In all three cases the server is then stopped.
            const QDeadlineTimer deadline(20000);
            while (watcher.open() && !deadline.hasExpired()) {
                QSqlQuery query(watcher);
                // The PgSleep wait event shows that the action's statement has reached pg_sleep in
                // hold_halfway. Its 60-second sleep is far longer than the polling takes, so the
                // stop always lands inside it.
                if (query.exec(QStringLiteral(
                        "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'")) &&
                    query.next() && query.value(0).toInt() > 0)
                    break;
                QThread::msleep(20);
            }
            // The connection is closed and its handle goes out of scope at the brace, before
            // removeDatabase drops the named connection.
            watcher.close();
        }
        QSqlDatabase::removeDatabase(name);
        // The fast stop ends the sleeping session and rolls back its open transaction, so the
        // action returns with a failure.
        stopped = server.stop();
    });
    // Runs on the calling thread and blocks in the trigger until the watcher thread stops the
    // server.
    action();
    stopper.join();
    QVERIFY(stopped);
}

// The same drug as the first offer in Offers().
const QString kDrug = QStringLiteral("اوجمنتين 1 جم اقراص");

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function: removes the program's connection and clears the current
    // account, so the next test starts without either.
    void cleanup() {
        InstallGateway(nullptr);
        CurrentAccount.blank();
    }

    // The server stops while an order replaces the pharmacy's basket line: it has
    // deleted the old line and not yet written the new one.
    void stopDuringAnOrderKeepsTheOldLine() {
        REQUIRE_SERVER(server);
        QStringList errors;
        InstallClient(server.settings(), errors);
        // The warehouse offer, with 100 in stock, that the order draws from.
        QVERIFY(ExecuteSql(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, diskout, "
                                          "quant, storeid, storename, mohafaza) VALUES (?, 98, "
                                          "10, 100, '2001', 'مخزن الامل', 'القاهرة')"),
                           {kDrug}));
        // The pharmacy's existing unprepared line (oknumber '0'): quantity 2 with an earlier
        // stamp, which the order is meant to replace.
        QVERIFY(ExecuteSql(
            QStringLiteral(
                "INSERT INTO duzozedobuy (drugname, quant, storeid, storeidm, oknumber, dateelong) "
                "VALUES (?, 2, '1001', '2001', '0', '240501110000')"),
            {kDrug}));
        QVERIFY(ExecuteSql(kHoldFunction));
        // A statement-level AFTER DELETE trigger fires inside the order's own transaction, so the
        // rollback at the stop undoes the delete that has already run.
        QVERIFY(ExecuteSql(QStringLiteral("CREATE TRIGGER hold AFTER DELETE ON duzozedobuy FOR "
                                          "EACH STATEMENT EXECUTE FUNCTION hold_halfway()")));
        const ActingMember buyer{QStringLiteral("1001"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("القاهرة"), QString(), 1};
        const OrderRequest request{
            QStringLiteral("مخزن الامل"), QStringLiteral("2001"), kDrug, 10, 98, 5};

        OrderOutcome outcome = OrderOutcome::Placed;
        StopServerHalfway(server, [&] {
            outcome = PlaceOrder(DbConnection(), buyer, request,
                                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        });
        // Exactly one report for the failed order: the cut does not produce a second report.
        QCOMPARE(outcome, OrderOutcome::Failed);
        QCOMPARE(errors.size(), 1);

        // While the server is down: the open failure, then the statement's.
        QVERIFY(!ExecuteSql(QStringLiteral("DELETE FROM duzozedobuy WHERE 1 = 0")));
        QCOMPARE(errors.size(), 3);

        // After the restart, the connection works again without adding a report, so the count
        // stays at 3.
        QVERIFY(server.start());
        QVERIFY(ExecuteSql(QStringLiteral("DROP TRIGGER hold ON duzozedobuy")));
        QCOMPARE(errors.size(), 3);
        // The old line survives unchanged with quantity 2 and its original stamp, because the
        // half-done replacement was rolled back.
        QCOMPARE(
            Rows(server.settings(), QStringLiteral("SELECT quant, dateelong FROM duzozedobuy")),
            QStringList{QStringLiteral("2|240501110000")});
        // And the same order now goes through.
        QCOMPARE(
            PlaceOrder(DbConnection(), buyer, request, QDateTime(QDate(2024, 5, 1), QTime(12, 0))),
            OrderOutcome::Placed);
        // A single line with quantity 5: the retried order replaced the old line and did not add a
        // second one.
        QCOMPARE(Rows(server.settings(), QStringLiteral("SELECT quant FROM duzozedobuy")),
                 QStringList{QStringLiteral("5")});
        QCOMPARE(errors.size(), 3);
    }

    // The server stops in the second batch of a price-list block's inserts.
    void stopDuringAPriceListBlockWritesNothing() {
        REQUIRE_SERVER(server);
        QStringList errors;
        InstallClient(server.settings(), errors);
        // The warehouse whose offers the block updates; it has the same storeid as the rows seeded
        // below.
        CurrentAccount.storeid = QStringLiteral("2001");
        CurrentAccount.storename = QStringLiteral("مخزن الامل");
        CurrentAccount.mohafaza = QStringLiteral("القاهرة");
        QStringList block;
        // The first 30 of the 50 drugs already exist at price 10 and quantity 5; the block sends
        // all 50 at price 20. Zero-padded numbers make text order match number order, so
        // MAX(drugname) is drug 30 when only the seeded rows exist.
        for (int i = 1; i <= 50; ++i) {
            const QString drug = QStringLiteral("دواء رقم %1").arg(i, 2, 10, QLatin1Char('0'));
            if (i <= 30)
                QVERIFY(
                    ExecuteSql(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, quant, "
                                              "storeid) VALUES (?, 10, 5, '2001')"),
                               {drug}));
            block.append(drug + QStringLiteral(";20;7;9"));
        }
        QVERIFY(ExecuteSql(kHoldFunction));
        // Drug 35 is not among the 30 stored drugs, so its insert fires the trigger only after
        // earlier rows of the block have been written in the same transaction.
        QVERIFY(ExecuteSql(QStringLiteral(
            "CREATE TRIGGER hold AFTER INSERT ON duzozedoopera FOR EACH ROW WHEN (NEW.drugname = "
            "'دواء رقم 35') EXECUTE FUNCTION hold_halfway()")));

        BlockReport report;
        StopServerHalfway(
            server, [&] { report = UploadPriceListBlock(DbConnection(), ActingAccount(), block); });
        // The rows written before the stop are not counted, because the transaction never
        // committed.
        QVERIFY(report.failed);
        QCOMPARE(report.written, 0);
        QCOMPARE(errors.size(), 1);

        QVERIFY(server.start());
        QVERIFY(ExecuteSql(QStringLiteral("DROP TRIGGER hold ON duzozedoopera")));
        QCOMPARE(errors.size(), 1);
        // Still 30 rows, all at price 10, with drug 30 the highest name: neither the price updates
        // nor the new drugs 31 to 50 survived.
        QCOMPARE(Rows(server.settings(),
                      QStringLiteral("SELECT COUNT(*), MIN(price), MAX(price), MAX(drugname) FROM "
                                     "duzozedoopera")),
                 QStringList{QStringLiteral("30|10|10|دواء رقم 30")});
    }

    // Pharmacies keep ordering through the trading screen while the server stops and
    // starts again. Each started with a basket line for every offer, which every order
    // replaces: a replacement cut in half would leave a pharmacy without its line.
    void clientsWorkThroughARestart() {
        REQUIRE_SERVER(server);
        QStringList errors;
        InstallClient(server.settings(), errors);
        // Stock of 100000 per offer, so scarcity does not shape this run.
        QVERIFY(SeedMarketplace(DbConnection(), 100000));
        constexpr int kClients = 6;
        constexpr int kOrdersEach = 150;
        // Six pharmacies, numbers 1100 to 1105, each get one unprepared line for each of the six
        // offers. All seeded lines carry the stamp 240501110000, which is below the watcher's
        // threshold.
        for (int i = 0; i < kClients; ++i) {
            for (const ScaleOffer& offer : Offers()) {
                QVERIFY(ExecuteSql(
                    QStringLiteral("INSERT INTO duzozedobuy (drugname, quant, storeid, storeidm, "
                                   "oknumber, dateelong) VALUES (?, 1, ?, ?, '0', '240501110000')"),
                    {offer.drug, PharmacyNumber(i), offer.warehouse}));
            }
        }
        // Removes the test's own program connection before the workers start; every later check
        // reads through fresh connections.
        InstallGateway(nullptr);

        WorkerRuns runs(server.settings());
        for (int i = 0; i < kClients; ++i) {
            runs.start(QStringLiteral("pharmacy"), PharmacyNumber(i), PharmacyName(i),
                       {QStringLiteral("--count"), QString::number(kOrdersEach),
                        QStringLiteral("--seed"), QString::number(i), QStringLiteral("--pause-ms"),
                        QStringLiteral("10"), QStringLiteral("--failure-pause-ms"),
                        QStringLiteral("100")});
        }
        // Stop once every client is well under way.
        {
            // Waits up to 30 seconds, polling every 20 ms, until all six pharmacies have a line
            // stamped after 240501120010. These 12-digit stamps compare as text in the same order
            // as numbers.
            Gateway watcher(server.settings(), QStringLiteral("watcher"));
            const QDeadlineTimer deadline(30000);
            while (!deadline.hasExpired()) {
                auto query =
                    watcher.select(QStringLiteral("SELECT COUNT(DISTINCT storeid) FROM duzozedobuy "
                                                  "WHERE dateelong > '240501120010'"));
                if (query && query->next() && query->value(0).toInt() == kClients)
                    break;
                QThread::msleep(20);
            }
        }
        // The fast stop ends every worker's session, the server stays down for a second, and it
        // then starts again on the same port.
        QVERIFY(server.stop());
        QThread::msleep(1000);
        QVERIFY(server.start());
        // The 120-second deadline is there only to catch a worker that hangs.
        const std::vector<WorkerResult> results = runs.finish(120000);
        VerifyWorkersClean(results);

        int failed = 0;
        for (const WorkerResult& result : results) {
            // Each client met the stop, was told so, and went on once the server was back.
            QVERIFY(result.count(QStringLiteral("failed")) > 0);
            QVERIFY(result.count(QStringLiteral("answeredAfterFailure")) > 0);
            // Every one of a client's 150 attempts ended as placed, refused or failed, so none was
            // lost.
            QCOMPARE(result.count(QStringLiteral("placed")) +
                         result.count(QStringLiteral("refused")) +
                         result.count(QStringLiteral("failed")),
                     kOrdersEach);
            failed += result.count(QStringLiteral("failed"));
        }
        qInfo("%d clients x %d orders across a restart: placed %d, failed %d (each answered by a "
              "database message)",
              kClients, kOrdersEach,
              Total(results, QStringLiteral("pharmacy"), QStringLiteral("placed")), failed);

        const ConnectionSettings settings = server.settings();
        // Exactly one unprepared line per pharmacy and offer: never none, never two.
        QCOMPARE(Rows(settings, QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")),
                 QStringList{QString::number(kClients * Offers().size())});
        QCOMPARE(Rows(settings, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT storeid, "
                                               "storeidm, drugname FROM duzozedobuy) lines")),
                 QStringList{QString::number(kClients * Offers().size())});
        // Each holds the last order placed from it, or one the server committed just as
        // the connection broke.
        for (const WorkerResult& result : results) {
            // Each note has the form "warehouse|drug|stamp". The stored stamp may be later than
            // the noted one, when an order committed just as the connection broke, but it is never
            // earlier.
            for (const QString& last : result.notesOf(kLastPlacedWord)) {
                const QStringList key = last.split(QLatin1Char('|'));
                Gateway reader(settings, QStringLiteral("reader"));
                auto query = reader.select(
                    QStringLiteral("SELECT dateelong FROM duzozedobuy WHERE storeid = ? AND "
                                   "storeidm = ? AND drugname = ?"),
                    {result.account, key[0], key[1]});
                QVERIFY(query && query->next());
                QVERIFY2(query->value(0).toString() >= key[2], qPrintable(last));
            }
        }
    }

    // Another client holds SQLite's write lock: the statement waits the busy timeout,
    // is reported once, and leaves the file whole.
    void sqliteHeldByAnotherWriter_data() {
        QTest::addColumn<QString>("lock");
        QTest::newRow("immediate") << QStringLiteral("BEGIN IMMEDIATE");
        QTest::newRow("exclusive") << QStringLiteral("BEGIN EXCLUSIVE");
    }
    void sqliteHeldByAnotherWriter() {
        QFETCH(QString, lock);
        QTemporaryDir folder;
        ConnectionSettings settings;
        // A temporary database file with a 300 ms busy timeout, which sets the wait bounds checked
        // below.
        settings.sqlitePath = folder.filePath(QStringLiteral("rukna.sqlite"));
        settings.busyTimeoutMilliseconds = 300;
        QStringList errors;
        InstallClient(settings, errors);
        QVERIFY(ExecuteSql(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, diskout, "
                                          "quant, storeid) VALUES (?, 98, 10, 100, '2001')"),
                           {kDrug}));
        QVERIFY(ExecuteSql(QStringLiteral("INSERT INTO duzozedobuy (drugname, quant, storeid, "
                                          "storeidm, oknumber) VALUES (?, 2, "
                                          "'1001', '2001', '0')"),
                           {kDrug}));

        const ActingMember buyer{QStringLiteral("1001"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("القاهرة"), QString(), 1};
        const OrderRequest request{
            QStringLiteral("مخزن الامل"), QStringLiteral("2001"), kDrug, 10, 98, 5};
        {
            // A second connection, named other, plays the other client: it opens the given lock
            // and leaves price 55 uncommitted.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(settings.sqlitePath);
            QVERIFY(other.open());
            QSqlQuery holder(other);
            QVERIFY(holder.exec(lock));
            QVERIFY(holder.exec(QStringLiteral("UPDATE duzozedoopera SET price = 55")));

            QElapsedTimer timer;
            timer.start();
            QCOMPARE(PlaceOrder(DbConnection(), buyer, request, QDateTime::currentDateTime()),
                     OrderOutcome::Failed);
            const qint64 waited = timer.elapsed();
            // The lower bound sits just under the 300 ms busy timeout; the upper bound catches a
            // wait far longer than that timeout.
            QVERIFY2(waited >= 250 && waited < 3000, qPrintable(QString::number(waited)));
            QCOMPARE(errors.size(), 1);
            QVERIFY(errors.first().contains(QStringLiteral("locked")));

            // Readers go on beside the writer and see the last commit.
            auto read = SelectSql(QStringLiteral("SELECT price FROM duzozedoopera"));
            QVERIFY(read && read->next());
            // The reader sees 98, the committed price, not the other writer's uncommitted 55.
            QCOMPARE(read->value(0).toDouble(), 98.0);
            // Each query is reset once it has been checked, so no statement stays open on the
            // program's connection afterwards.
            read.reset();
            QCOMPARE(errors.size(), 1);

            // After the commit, the holder's query is finished and its connection closed; the
            // handle then goes out of scope before removeDatabase drops the connection.
            QVERIFY(holder.exec(QStringLiteral("COMMIT")));
            holder.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        // Whole: the other writer's change landed, the refused order wrote nothing, and
        // the next order goes through.
        auto check = SelectSql(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check && check->next());
        // The file passes SQLite's integrity check after the contended write.
        QCOMPARE(check->value(0).toString(), QStringLiteral("ok"));
        check.reset();
        auto price = SelectSql(QStringLiteral("SELECT price FROM duzozedoopera"));
        QVERIFY(price && price->next());
        // The other writer's committed price.
        QCOMPARE(price->value(0).toDouble(), 55.0);
        price.reset();
        auto line = SelectSql(QStringLiteral("SELECT quant FROM duzozedobuy"));
        QVERIFY(line && line->next());
        QCOMPARE(line->value(0).toDouble(), 2.0);
        // Still a single basket line of quantity 2, so the refused order left nothing behind.
        QVERIFY(!line->next());
        line.reset();
        // Saved so the check below can confirm that the successful order adds no report.
        const int reported = static_cast<int>(errors.size());
        OrderRequest atNewPrice = request;
        // The order is retried at the price the other writer committed.
        atNewPrice.price = 55;
        QCOMPARE(PlaceOrder(DbConnection(), buyer, atNewPrice, QDateTime::currentDateTime()),
                 OrderOutcome::Placed);
        QCOMPARE(errors.size(), reported);
    }
};

// Without widgets: the workers show the screens.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_faults.moc"
