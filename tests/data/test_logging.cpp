/*
 * Tests the log file set up by InstallLogFile. One test checks that each line carries an ISO
 * timestamp, the level and the category. Another checks that a size cap keeps only one ".1" older
 * file. The last checks that a failed connection and a reported error reach the log with the
 * password masked. Each test writes into its own QTemporaryDir, and the cleanup slot detaches the
 * log, so no test inherits another's file. The password test runs once for a PostgreSQL server on
 * a closed port and once for an ODBC connection string that carries the password in its PWD field.
 */
#include "data/gateway.h"
#include "support/test_main.h"
#include "util/log_categories.h"
#include "util/log_file.h"

#include <QFile>
#include <QTemporaryDir>

// Lets QTest::addColumn and QFETCH carry ConnectionSettings as a data column.
Q_DECLARE_METATYPE(ConnectionSettings)

namespace {

// A file that cannot be opened gives an empty string, so a missing log fails the later contains
// checks instead of aborting the test.
QString Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A port on 127.0.0.1 that nobody listens on: a privileged one, never a database's.
constexpr int kClosedPort = 1;

// A distinctive literal, so any copy of it in the log, whether from the settings, the connection
// string or the driver text, shows up with a plain contains check.
const QString kPassword = QStringLiteral("Hidden-Pa55word");

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls cleanup after every test function and every data row, so each test starts with
    // no log installed.
    void cleanup() { RemoveLogFile(); }

    void linesNameTimeLevelAndCategory() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.log"));
        InstallLogFile(path);
        qCWarning(lcDb) << "first";
        qCInfo(lcUi) << "second";
        // Debug output for this category is expected to be filtered out, which is why exactly two
        // lines are counted below.
        qCDebug(lcDb) << "off unless the rules turn it on";
        const QStringList lines = Content(path).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(QStringLiteral(" warning rukna.db: first")));
        QVERIFY(lines[1].contains(QStringLiteral(" info rukna.ui: second")));
        // The first space-separated field must parse as an ISO date with milliseconds, so a line
        // reads as "<timestamp> warning rukna.db: first".
        QVERIFY(QDateTime::fromString(lines[0].section(u' ', 0, 0), Qt::ISODateWithMs).isValid());
    }

    // The file never grows past the cap: the older lines move to one ".1" file, and the
    // file before that is dropped.
    void capKeepsOneOlderFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.log"));
        // Each line is a timestamp of at least 23 characters plus " info rukna.db: message NN",
        // about 50 bytes. Forty of them come to roughly 2000 bytes, far more than the 800 that the
        // current file and ".1" can hold, so rotation must happen more than once.
        constexpr qint64 cap = 400;
        InstallLogFile(path, cap);
        for (int i = 0; i < 40; ++i)
            qCInfo(lcDb).noquote() << QStringLiteral("message %1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(QFile(path).size() <= cap);
        QVERIFY(QFile(path + QStringLiteral(".1")).size() <= cap);
        QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
        const QString current = Content(path);
        const QString older = Content(path + QStringLiteral(".1"));
        QVERIFY(current.contains(QStringLiteral("message 39")));
        QVERIFY(!older.isEmpty());
        // The newest message is only in the current file, and the oldest has been dropped from
        // both files, which shows the earlier ".1" was discarded rather than renamed.
        QVERIFY(!older.contains(QStringLiteral("message 39")));
        QVERIFY(!current.contains(QStringLiteral("message 00")));
        QVERIFY(!older.contains(QStringLiteral("message 00")));
    }

    // A connection that fails is logged with where it pointed, never with its password,
    // even when the driver's own description repeats it.
    void failedConnectionLogsNoPassword_data() {
        QTest::addColumn<ConnectionSettings>("settings");
        ConnectionSettings postgres;
        postgres.backend = Backend::Postgres;
        postgres.server = QStringLiteral("127.0.0.1");
        postgres.port = kClosedPort;
        postgres.database = QStringLiteral("market");
        postgres.user = QStringLiteral("desk");
        postgres.password = kPassword;
        // Bounds how long the refused connection can take before open gives up.
        postgres.connectTimeoutSeconds = 2;
        QTest::newRow("postgres") << postgres;
        ConnectionSettings odbc;
        odbc.backend = Backend::Odbc;
        odbc.odbcConnectionString =
            QStringLiteral("DRIVER={No Such Driver};SERVER=127.0.0.1;UID=desk;PWD=") + kPassword;
        // The password is set both in the field and inside the connection string, so masking is
        // checked for both.
        odbc.password = kPassword;
        QTest::newRow("odbc connection string") << odbc;
    }
    void failedConnectionLogsNoPassword() {
        QFETCH(ConnectionSettings, settings);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.log"));
        InstallLogFile(path);
        Gateway gateway(settings, QStringLiteral("logged"));
        QStringList told;
        // Collects the user-facing errors. The failed open must deliver exactly one.
        gateway.setErrorSink([&told](const QString& text) { told << text; });
        QVERIFY(!gateway.open());
        QCOMPARE(told.size(), 1);
        // Imitates driver text that repeats the password. The log must show it replaced by three
        // asterisks.
        gateway.reportError(QStringLiteral("the driver said: password=") + kPassword);
        const QString log = Content(path);
        QVERIFY(log.contains(QStringLiteral("rukna.db: cannot open")));
        QVERIFY(log.contains(QStringLiteral("the driver said: password=***")));
        // On failure the whole log is printed, so the leaked line can be seen.
        QVERIFY2(!log.contains(kPassword), qPrintable(log));
    }
};

RUKNA_TEST_MAIN(TestLogging)
#include "test_logging.moc"
