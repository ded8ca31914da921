/*
 * Tests the database copy end to end, mostly by calling CopyDatabase in this process with
 * temporary files receiving its normal and error output. One test instead starts the program as a
 * child process and kills it mid-copy. Each test builds its databases through CopyFixture, usually
 * fills the source with FillAwkwardMarketplace, and compares CopyFixture::rows of source and
 * target. It also checks exit codes and the text written to each stream. Tests that need
 * PostgreSQL are skipped when the fixture reports no servers.
 */
#include "copy_fixture.h"
#include "support/skip_without_server.h"
#include "transfer/database_copy.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <cstdio>

namespace {

// Holds -1 until CopyDatabase has returned a code.
struct CopyRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Rewinds because writing left the position after the last byte. The file is closed after reading,
// which also removes a tmpfile.
QString ReadAll(std::FILE* file) {
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(count));
    std::fclose(file);
    return QString::fromUtf8(bytes);
}

// Exit codes the tests expect: 0 for a finished copy, 1 for a refused or differing copy, and 2 for
// a request rejected before starting.
CopyRun Copy(const QString& from, const QString& to, bool replace = false) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CopyRun run;
    run.exitCode = CopyDatabase({from, to, replace, false}, out, err);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

// Ends the test as skipped when no PostgreSQL server is configured. It is a bare if with no
// braces, so it must stand as a statement of its own.
#define REQUIRE_POSTGRES(fixture)                                                                  \
    if (const auto why = (fixture).postgresUnavailable())                                          \
        RUKNA_SKIP_WITHOUT_SERVER(qPrintable(*why));

// On failure, prints both streams so the reason appears in the test log.
#define COPY_OK(run) QVERIFY2((run).exitCode == 0, qPrintable((run).out + (run).err))

} // namespace

class TestDatabaseCopy : public QObject {
    Q_OBJECT
private slots:
    // Every value comes back as it left, through PostgreSQL's COPY both ways.
    void sqliteThroughPostgresAndBack() {
        CopyFixture fixture;
        REQUIRE_POSTGRES(fixture);
        const QString origin = fixture.newDatabase(QStringLiteral("sqlite"));
        const QString server = fixture.newDatabase(QStringLiteral("postgres"));
        const QString back = fixture.newDatabase(QStringLiteral("sqlite"));
        FillAwkwardMarketplace(fixture.connection(origin), 3000);
        const QStringList before = fixture.rows(origin);
        // 3008 lines: 2 accounts, 3002 offers, 2 orders and 2 surplus rows.
        QCOMPARE(before.size(), 3008);

        const CopyRun there = Copy(origin, server);
        COPY_OK(there);
        QCOMPARE(fixture.rows(server), before);
        // Copying to a server prints a hint naming --setup-server; the copy back to SQLite must
        // not print it.
        QVERIFY2(there.out.contains(QStringLiteral("rukna --setup-server")), qPrintable(there.out));
        const CopyRun home = Copy(server, back);
        COPY_OK(home);
        QCOMPARE(fixture.rows(back), before);
        QVERIFY(!home.out.contains(QStringLiteral("--setup-server")));
        // The verification table: every table the same, with its row count.
        QVERIFY2(home.out.contains(QRegularExpression(QStringLiteral(
                     "duzozedoopera +3,002 +3,002 +[0-9a-f]{32} [0-9a-f]{32} same"))),
                 qPrintable(home.out));
    }

    // Through an encrypted connection whose certificate is checked (COPY through libpq
    // over TLS); with a CA that did not sign the server's certificate, the copy stops
    // before it starts, saying why in plain words.
    void encryptedTarget() {
        CopyFixture fixture;
        REQUIRE_POSTGRES(fixture);
        const QString origin = fixture.newDatabase(QStringLiteral("sqlite"));
        const QString server = fixture.newDatabase(QStringLiteral("postgres-tls"));
        FillAwkwardMarketplace(fixture.connection(origin), 300);
        COPY_OK(Copy(origin, server));
        QCOMPARE(fixture.rows(server), fixture.rows(origin));

        {
            // The scope destroys QSettings, which writes the changed CA path before the copy reads
            // the file.
            QSettings settings(server, QSettings::IniFormat);
            settings.setValue(QStringLiteral("database/sslrootcert"),
                              qEnvironmentVariable("RUKNA_TEST_PG_OTHER_CA"));
        }
        // Replace is set, so an occupied target cannot be the reason for exit code 1; the refusal
        // must come from the swapped CA. The message is matched by its Arabic text.
        const CopyRun refused = Copy(origin, server, true);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("شهادة خادم قاعدة البيانات غير موقعة")),
                 qPrintable(refused.err));
    }

    // The ODBC path (psqlODBC standing in for SQL Server) in both directions.
    void postgresThroughOdbcAndBack() {
        CopyFixture fixture;
        REQUIRE_POSTGRES(fixture);
        const QString origin = fixture.newDatabase(QStringLiteral("postgres"));
        const QString odbc = fixture.newDatabase(QStringLiteral("odbc-postgres"));
        const QString back = fixture.newDatabase(QStringLiteral("postgres"));
        FillAwkwardMarketplace(fixture.connection(origin), 300);
        const QStringList before = fixture.rows(origin);

        COPY_OK(Copy(origin, odbc));
        QCOMPARE(fixture.rows(odbc), before);
        COPY_OK(Copy(odbc, back));
        QCOMPARE(fixture.rows(back), before);
    }

    // A target with rows is left alone without --replace, and replaced with it.
    void occupiedTarget() {
        CopyFixture fixture;
        const QString origin = fixture.newDatabase(QStringLiteral("sqlite"));
        const QString target = fixture.newDatabase(QStringLiteral("sqlite"));
        FillAwkwardMarketplace(fixture.connection(origin), 10);
        // A single row in the target is enough to refuse the copy. The error must name the table
        // with its row count.
        fixture.exec(target, QStringLiteral("INSERT INTO duzozedorawakid (storeid) VALUES ('9')"));
        const QStringList targetBefore = fixture.rows(target);

        const CopyRun refused = Copy(origin, target);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("duzozedorawakid (1 rows)")) &&
                     refused.err.contains(QStringLiteral("--replace")),
                 qPrintable(refused.err));
        // The refused copy left the target unchanged.
        QCOMPARE(fixture.rows(target), targetBefore);

        COPY_OK(Copy(origin, target, true));
        QCOMPARE(fixture.rows(target), fixture.rows(origin));
    }

    // A target that changes a row on its way in fails the verification: exit code 1,
    // the table and the row named, and nothing of the copy kept.
    void differenceIsFoundAndNothingKept() {
        CopyFixture fixture;
        const QString origin = fixture.newDatabase(QStringLiteral("sqlite"));
        const QString target = fixture.newDatabase(QStringLiteral("sqlite"));
        FillAwkwardMarketplace(fixture.connection(origin), 50);
        // The trigger adds 1 to quant of one plain offer as it arrives. The offer with i = 7
        // follows the two awkward offers and plain offers 0 to 6, which makes it row 10 in the
        // expected message.
        fixture.exec(target,
                     QStringLiteral("CREATE TRIGGER bend AFTER INSERT ON duzozedoopera WHEN "
                                    "NEW.drugname = 'دواء رقم 7 اقراص' BEGIN UPDATE duzozedoopera "
                                    "SET quant = quant + 1 WHERE rowid = NEW.rowid; END"));

        const CopyRun run = Copy(origin, target);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("duzozedoopera .* DIFFERENT"))),
                 qPrintable(run.out));
        QVERIFY2(run.err.contains(QStringLiteral("duzozedoopera: row 10 of the source is not on "
                                                 "the target: drugname='دواء رقم 7 اقراص'")),
                 qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Nothing was changed on the target")));
        // An empty list means no row of the copy was kept.
        QCOMPARE(fixture.rows(target), QStringList());
    }

    // The program killed in the middle of a copy (three tables written in its
    // transaction, the fourth held up by this test's lock) leaves the target as it was,
    // and the next run says that a copy did not finish.
    void killedCopyLeavesTargetAsItWas() {
        CopyFixture fixture;
        REQUIRE_POSTGRES(fixture);
        const QString origin = fixture.newDatabase(QStringLiteral("sqlite"));
        const QString target = fixture.newDatabase(QStringLiteral("postgres"));
        FillAwkwardMarketplace(fixture.connection(origin), 500);
        // One marker row per table, so "as it was" means these four rows rather than empty tables.
        for (const char* table :
             {"duzozedomydata", "duzozedoopera", "duzozedobuy", "duzozedorawakid"})
            fixture.exec(target, QStringLiteral("INSERT INTO %1 (storeid) VALUES ('777')")
                                     .arg(QString::fromLatin1(table)));
        const QStringList before = fixture.rows(target);

        // This session's transaction takes a SHARE lock, which blocks writes to duzozedorawakid.
        // The copy stalls there until the ROLLBACK below.
        QSqlQuery hold(fixture.connection(target));
        QVERIFY(hold.exec(QStringLiteral("BEGIN")));
        QVERIFY(hold.exec(QStringLiteral("LOCK TABLE duzozedorawakid IN SHARE MODE")));
        QProcess copy;
        const QString log = fixture.folder().filePath(QStringLiteral("copy.log"));
        copy.setStandardOutputFile(log);
        copy.start(QStringLiteral(RUKNA_PROGRAM),
                   {QStringLiteral("--copy-database"), QStringLiteral("--from"), origin,
                    QStringLiteral("--to"), target, QStringLiteral("--replace")});
        QVERIFY(copy.waitForStarted());
        bool waiting = false;
        const QDeadlineTimer deadline(120000);
        // Polls every 100 ms for up to 120 s until a session on this database waits on a lock. The
        // poll shares the connection of the open transaction, and pg_stat_clear_snapshot lets each
        // poll see fresh activity instead of the statistics snapshot cached in that transaction.
        while (!waiting && !deadline.hasExpired() && copy.state() == QProcess::Running) {
            QTest::qWait(100);
            QSqlQuery watch(fixture.connection(target));
            QVERIFY(watch.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()")));
            QVERIFY2(
                watch.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                          "current_database() AND wait_event_type = 'Lock'")),
                qPrintable(watch.lastError().text()));
            waiting = watch.next() && watch.value(0).toInt() > 0;
        }
        QVERIFY2(waiting, qPrintable(QString::fromUtf8(copy.readAllStandardError())));
        // The copy is killed while blocked, so its transaction never commits. Its log must show it
        // had reached the duzozedobuy check.
        copy.kill();
        QVERIFY(copy.waitForFinished());
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString said = QString::fromUtf8(logFile.readAll());
        QVERIFY2(said.contains(QStringLiteral("duzozedobuy check")), qPrintable(said));
        // The lock is released only after the kill, so the killed copy could not go on.
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));

        QCOMPARE(fixture.rows(target), before);
        // The next run reports the unfinished earlier copy. A third run no longer mentions it.
        const CopyRun again = Copy(origin, target, true);
        COPY_OK(again);
        QVERIFY2(again.out.contains(QStringLiteral("An earlier copy into this target did not "
                                                   "finish")),
                 qPrintable(again.out));
        QCOMPARE(fixture.rows(target), fixture.rows(origin));
        QVERIFY(!Copy(origin, target, true).out.contains(QStringLiteral("did not finish")));
    }

    // Mistakes that stop the copy before it touches anything.
    void refusedRequests() {
        CopyFixture fixture;
        const QString origin = fixture.newDatabase(QStringLiteral("sqlite"));
        const QString missing = fixture.folder().filePath(QStringLiteral("missing.ini"));
        const QString badPort = fixture.folder().filePath(QStringLiteral("bad.ini"));
        QFile file(badPort);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The port is above 65535, so the target settings are rejected.
        file.write("[database]\nbackend=postgres\nport=99999\n");
        file.close();

        const struct {
            QString from, to, message;
        } cases[] = {
            {missing, origin, QStringLiteral("source: ")},
            {origin, badPort, QStringLiteral("target: ")},
            {origin, origin, QStringLiteral("the same database")},
        };
        // Each case exits with 2, and its message names the source, the target or the
        // same-database reason.
        for (const auto& c : cases) {
            const CopyRun run = Copy(c.from, c.to, true);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(c.message), qPrintable(run.err));
        }
        // The origin was never filled, so an empty result shows that none of the rejected runs
        // wrote into it.
        QCOMPARE(fixture.rows(origin), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "test_database_copy.moc"
