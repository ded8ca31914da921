/*
 * Tests the data layer. It first checks CleanText and FieldText on plain values. It then runs
 * ExecuteSql, SelectSql, RunTransaction and the table helpers through the shared connection on
 * each backend row from AddBackendRows. RUKNA_TEST_DATABASE gives each row a db whose errors list
 * collects the failures reported, so the tests count reports as well as results. The last tests
 * cover a PostgreSQL session ended by the server and a server that never answers.
 */
#include "data/field_text.h"
#include "data/gateway.h"
#include "support/database_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QSqlRecord>

class TestGateway : public QObject {
    Q_OBJECT
private slots:
    void cleanText_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks and NUL")
            << QStringLiteral("  ab") + QChar(0) + QStringLiteral("c  ") << QStringLiteral("abc");
        QTest::newRow("quote kept") << QStringLiteral(" O'Neil ") << QStringLiteral("O'Neil");
        QTest::newRow("tabs and line breaks stay")
            << QStringLiteral("\tx\n ") << QStringLiteral("\tx\n");
        QTest::newRow("empty") << QString() << QString();
    }
    void cleanText() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(CleanText(input), expected);
    }

    void fieldText() {
        QCOMPARE(FieldText(QVariant()), QString());
        QCOMPARE(FieldText(QVariant(QMetaType(QMetaType::QString))), QString());
        QCOMPARE(FieldText(12.5), QStringLiteral("12.5"));
        QCOMPARE(FieldText(3.0), QStringLiteral("3"));
        QCOMPARE(FieldText(QStringLiteral(" x ")), QStringLiteral("x"));
        // A REAL column read in single precision shows the digits it was given.
        QCOMPARE(FieldText(QVariant(12.3f)), QStringLiteral("12.3"));
        // A double widened from a float still shows the float's short digits, not the widening
        // error.
        QCOMPARE(FieldText(QVariant(double(4.6f))), QStringLiteral("4.6"));
        // Number text in exponent form is written out in full, while text that is not wholly a
        // number stays as it is.
        QCOMPARE(FieldText(QStringLiteral("1e+06")), QStringLiteral("1000000"));
        QCOMPARE(FieldText(QStringLiteral("1.5e-05")), QStringLiteral("0.000015"));
        QCOMPARE(FieldText(QStringLiteral("Vitamin 1e+06")), QStringLiteral("Vitamin 1e+06"));
        // The largest float is written as a whole number with every digit, not in exponent form.
        QCOMPARE(FieldText(QVariant(3.4028235e38f)),
                 QStringLiteral("340282346638528859811704183484516925440"));
    }

    void boundValuesAreStoredAsTyped_data() { AddBackendRows(); }
    void boundValuesAreStoredAsTyped() {
        RUKNA_TEST_DATABASE(db);
        // When bound as a value, this text with its quote, semicolon and comment marks is stored
        // as it stands and runs nothing.
        const QString hostile = QStringLiteral("a'); DROP TABLE x;--");
        QVERIFY(ExecuteSql(
            QStringLiteral("INSERT INTO duzozedomydata (storeid, storename) VALUES (?, ?)"),
            {QStringLiteral("1"), QStringLiteral("keep")}));
        QVERIFY(ExecuteSql(
            QStringLiteral("INSERT INTO duzozedomydata (storeid, storename) VALUES (?, ?)"),
            {QStringLiteral("2"), hostile}));
        QCOMPARE(db.column(QStringLiteral("SELECT storename FROM duzozedomydata ORDER BY storeid")),
                 (QStringList{QStringLiteral("keep"), hostile}));
        QVERIFY(db.errors.isEmpty());
    }

    void failureIsReportedOnce_data() { AddBackendRows(); }
    void failureIsReportedOnce() {
        RUKNA_TEST_DATABASE(db);
        QVERIFY(!ExecuteSql(QStringLiteral("SELECT nothing FROM no_such_table")));
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(!db.errors.first().isEmpty());
        // The connection still serves the next statement.
        QVERIFY(ExecuteSql(QStringLiteral("DELETE FROM duzozedoopera")));
        QCOMPARE(db.errors.size(), 1);
    }

    void transactionIsAllOrNothing_data() { AddBackendRows(); }
    void transactionIsAllOrNothing() {
        RUKNA_TEST_DATABASE(db);
        db.exec(QStringLiteral(
            "INSERT INTO duzozedoopera (storeid, drugname, price) VALUES ('7', 'old', 5)"));
        // The delete succeeds but the insert into a missing table fails, so the whole transaction
        // rolls back and the old row stays.
        const auto failed = RunTransaction([](Transaction& tx) {
            return tx.execute(QStringLiteral("DELETE FROM duzozedoopera WHERE storeid = ?"),
                              {QStringLiteral("7")}) &&
                   tx.execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        });
        QCOMPARE(failed, Gateway::Outcome::Failed);
        QCOMPARE(db.errors.size(), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT drugname FROM duzozedoopera")),
                 QStringLiteral("old"));

        // Returning false with no failed statement is a refusal: the delete is rolled back, and,
        // as the error count at the end shows, nothing is reported.
        const auto refused = RunTransaction([](Transaction& tx) {
            tx.execute(QStringLiteral("DELETE FROM duzozedoopera"));
            return false;
        });
        QCOMPARE(refused, Gateway::Outcome::Refused);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("1"));

        const auto committed = RunTransaction([](Transaction& tx) {
            return tx.execute(QStringLiteral("UPDATE duzozedoopera SET drugname = ?"),
                              {QStringLiteral("new")});
        });
        QCOMPARE(committed, Gateway::Outcome::Committed);
        QCOMPARE(db.value(QStringLiteral("SELECT drugname FROM duzozedoopera")),
                 QStringLiteral("new"));
        QCOMPARE(db.errors.size(), 1);
    }

    void tableMaintenance_data() { AddBackendRows(); }
    void tableMaintenance() {
        RUKNA_TEST_DATABASE(db);
        DropTable(QStringLiteral("rk_missing_table")); // silent
        QVERIFY(db.errors.isEmpty());
        // CreateTable and UpdateField give no value on success and a value on failure.
        QCOMPARE(CreateTable(QStringLiteral("rk_extra"),
                             QStringLiteral("a NVARCHAR(10) DEFAULT '', b INT")),
                 std::nullopt);
        db.exec(QStringLiteral("INSERT INTO rk_extra (a, b) VALUES ('x', 1), ('y', 2)"));
        // The apostrophe is bound rather than spliced into the text, and b = ? takes 2, so only
        // the second row changes.
        QCOMPARE(UpdateField(QStringLiteral("rk_extra"), QStringLiteral("a"),
                             QStringLiteral("it's"), QStringLiteral("b = ?"), {2}),
                 std::nullopt);
        QCOMPARE(db.column(QStringLiteral("SELECT a FROM rk_extra ORDER BY b")),
                 (QStringList{QStringLiteral("x"), QStringLiteral("it's")}));
        // An unknown column returns a failure value, yet, as the check at the end shows, it adds
        // nothing to the errors list.
        QVERIFY(UpdateField(QStringLiteral("rk_extra"), QStringLiteral("missing"), 1,
                            QStringLiteral("1=1")));
        DropTable(QStringLiteral("rk_extra"));
        QVERIFY(!DbConnection().database().tables().contains(QStringLiteral("rk_extra")));
        QVERIFY(db.errors.isEmpty());
    }

    void nullComesBackEmpty_data() { AddBackendRows(); }
    void nullComesBackEmpty() {
        RUKNA_TEST_DATABASE(db);
        // Only storeid is given, so passhash and storename stay NULL and read back empty.
        // storetype comes back as 1 without being set.
        db.exec(QStringLiteral("INSERT INTO duzozedomydata (storeid) VALUES ('5')"));
        auto query =
            SelectSql(QStringLiteral("SELECT passhash, storetype, storename FROM duzozedomydata"));
        QVERIFY(query);
        QVERIFY(query->next());
        QCOMPARE(FieldText(query->value(0)), QString());
        QCOMPARE(FieldText(query->value(1)), QStringLiteral("1"));
        QCOMPARE(FieldText(query->value(2)), QString());
    }

    void droppedConnectionIsReopened() {
        const QString backend = QStringLiteral("postgres");
        TestDatabase db(backend);
        if (db.unavailable())
            QSKIP(qPrintable(*db.unavailable()));
        QVERIFY(OpenConnection());
        const QString pid = db.value(QStringLiteral("SELECT pg_backend_pid()"));
        // Another session ends ours, as a server restart would.
        {
            // A second gateway with the same settings ends the first session's backend by its pid,
            // and it is closed when the block ends.
            Gateway killer(db.settings(), QStringLiteral("killer"));
            QVERIFY(
                killer.execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.toInt()}));
        }
        // The first statement after the session ends fails and is reported once. The next one
        // succeeds on a reopened connection with no new report.
        QVERIFY(!ExecuteSql(QStringLiteral("DELETE FROM duzozedoopera")));
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(ExecuteSql(QStringLiteral("DELETE FROM duzozedoopera")));
        QCOMPARE(db.errors.size(), 1);
    }

    void unreachableServerGivesTwoMessagesQuickly() {
        ConnectionSettings settings;
        settings.backend = Backend::Postgres;
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = 9; // nothing listens on the discard port here
        settings.database = QStringLiteral("none");
        settings.user = QStringLiteral("none");
        // With a 3-second connect timeout, the failure must come within 4 seconds.
        settings.connectTimeoutSeconds = 3;
        InstallGateway(std::make_unique<Gateway>(settings));
        ScriptedDialogs dialogs;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!ExecuteSql(QStringLiteral("DELETE FROM duzozedoopera")));
        QVERIFY(timer.elapsed() < 4000);
        // ScriptedDialogs records the messages the user would see, and an unreachable server gives
        // two of them.
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY(!dialogs.messages.first().isEmpty());
        // Removing this gateway keeps the unreachable one from serving later tests.
        InstallGateway(nullptr);
    }
};

RUKNA_TEST_MAIN(TestGateway)
#include "test_gateway.moc"
