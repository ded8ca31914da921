/*
 * Checks how the settings layer reads, defaults and rejects its INI file, and how it builds
 * connection strings. Most tests point RUKNA_CONFIG at a file in a fresh temporary folder, call
 * LoadSettings and then read the global Settings(), unsetting the variable at their end so the
 * next test starts clean. Others read into a local AppSettings through ReadSettingsFile, or pass a
 * hand-made ConnectionSettings to PostgresConnectOptions or SqlServerConnectionString and compare
 * the exact text. A std::nullopt from a loader means no problem was found; otherwise it returns a
 * message, which must name the key or file at fault.
 */
#include "session/settings.h"
#include "support/test_main.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // The path does not exist yet, so loading takes the first-run route: it must succeed, create
    // the file and fill in defaults.
    void firstRunWritesPrivateDefaults() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.ini"));
        qputenv("RUKNA_CONFIG", path.toUtf8());
        QCOMPARE(LoadSettings(), std::nullopt);
        QVERIFY(QFile::exists(path));
        // Only the group and other read bits are checked, and both must be clear, since this file
        // can carry the database password.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(Settings().connection.backend, Backend::Sqlite);
        QVERIFY(!Settings().connection.sqlitePath.isEmpty());
        QCOMPARE(Settings().connection.sslMode, QStringLiteral("prefer"));
        // No operator code is written: every code-protected command starts off.
        const OperatorSettings& o = Settings().operators;
        QCOMPARE((QStringList{o.resetCode, o.clearCode, o.allOrdersCode, o.boardCode}),
                 QStringList(4, QString()));
        QVERIFY(o.account.isEmpty());
        qunsetenv("RUKNA_CONFIG");
    }

    // The environment variable wins over the file's password, and the file's value returns on the
    // next load once the variable is gone.
    void passwordFromEnvironment() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.ini"));
        {
            QSettings file(path, QSettings::IniFormat);
            file.setValue(QStringLiteral("database/backend"), QStringLiteral("postgres"));
            file.setValue(QStringLiteral("database/password"), QStringLiteral("in-file"));
        }
        qputenv("RUKNA_CONFIG", path.toUtf8());
        qputenv("RUKNA_DB_PASSWORD", "from-env");
        QCOMPARE(LoadSettings(), std::nullopt);
        QCOMPARE(Settings().connection.backend, Backend::Postgres);
        QCOMPARE(Settings().connection.password, QStringLiteral("from-env"));
        // Reloading after the unset shows the override is read afresh on each load rather than
        // kept from the earlier one.
        qunsetenv("RUKNA_DB_PASSWORD");
        QCOMPARE(LoadSettings(), std::nullopt);
        QCOMPARE(Settings().connection.password, QStringLiteral("in-file"));
        qunsetenv("RUKNA_CONFIG");
    }

    // Each row pairs a broken file with text its error must contain, so the user is told which key
    // or file to fix.
    void badSettingsAreNamed_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown backend")
            << QByteArray("[database]\nbackend=oracle\n") << QStringLiteral("database/backend");
        QTest::newRow("bad port") << QByteArray("[database]\nport=abc\n")
                                  << QStringLiteral("database/port");
        QTest::newRow("odbc without string") << QByteArray("[database]\nbackend=odbc\n")
                                             << QStringLiteral("database/odbc_connection");
        // Here the message must carry the accepted spelling verify-full rather than the key name.
        QTest::newRow("unknown sslmode")
            << QByteArray("[database]\nsslmode=verify\n") << QStringLiteral("verify-full");
        QTest::newRow("unknown encrypt")
            << QByteArray("[database]\nencrypt=maybe\n") << QStringLiteral("database/encrypt");
        // strict is refused with FreeTDS, and the message must give the values FreeTDS takes, "no,
        // yes".
        QTest::newRow("strict with FreeTDS")
            << QByteArray("[database]\nodbc_driver=FreeTDS\nencrypt=strict\n")
            << QStringLiteral("FreeTDS: no, yes");
        // With the valid file in operatorCodesOfTheirLength, these rows fix the lengths: reset and
        // clear codes of nine digits, an all-orders code of seven, and no board code of seven or
        // ten digits.
        QTest::newRow("reset code of 7 digits (the old board length)")
            << QByteArray("[operator]\nreset_code=1234567\n")
            << QStringLiteral("operator/reset_code");
        QTest::newRow("board code of 7 digits") << QByteArray("[operator]\nboard_code=9000004\n")
                                                << QStringLiteral("operator/board_code");
        QTest::newRow("board code of 10 digits")
            << QByteArray("[operator]\nboard_code=1234567890\n")
            << QStringLiteral("operator/board_code");
        QTest::newRow("all-orders code of 9 digits")
            << QByteArray("[operator]\nall_orders_code=123456789\n")
            << QStringLiteral("operator/all_orders_code");
        // Codes must be all digits and may not begin with zero.
        QTest::newRow("code with a leading zero")
            << QByteArray("[operator]\nclear_code=012345678\n")
            << QStringLiteral("operator/clear_code");
        QTest::newRow("code with a letter") << QByteArray("[operator]\nreset_code=12345678x\n")
                                            << QStringLiteral("operator/reset_code");
        // The clear code must differ from the reset code, and the error names the clear code.
        QTest::newRow("clear code equal to the reset code")
            << QByteArray("[operator]\nreset_code=123456789\nclear_code=123456789\n")
            << QStringLiteral("operator/clear_code");
        // The explicit length of 9 keeps the embedded zero byte in the content; the message then
        // names the file itself.
        QTest::newRow("not an ini file")
            << QByteArray("\x00\x01[[[\xff\xfe=\n", 9) << QStringLiteral("rukna.ini");
    }
    void badSettingsAreNamed() {
        QFETCH(QByteArray, content);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        qputenv("RUKNA_CONFIG", path.toUtf8());
        const auto problem = LoadSettings();
        QVERIFY(problem);
        // On a mismatch the whole message is printed, to show what it named instead.
        QVERIFY2(problem->contains(named), qPrintable(*problem));
        qunsetenv("RUKNA_CONFIG");
    }

    // Codes of their documented length are read as set; an empty one leaves its
    // command off.
    void operatorCodesOfTheirLength() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The spaces around the reset code do not survive the read, and the empty board code
        // yields an empty string.
        file.write("[operator]\nreset_code= 900000001 \nclear_code=900000002\n"
                   "all_orders_code=9000003\nboard_code=\n");
        file.close();
        AppSettings settings;
        // The named variable is not set, so no password comes from the environment and the result
        // rests on the file alone.
        QCOMPARE(ReadSettingsFile(path, QStringLiteral("RUKNA_NO_SUCH_VARIABLE"), settings),
                 std::nullopt);
        const OperatorSettings& o = settings.operators;
        QCOMPARE((QStringList{o.resetCode, o.clearCode, o.allOrdersCode, o.boardCode}),
                 (QStringList{QStringLiteral("900000001"), QStringLiteral("900000002"),
                              QStringLiteral("9000003"), QString()}));
    }

    void encryptionSettingsAreRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.ini"));
        {
            QSettings file(path, QSettings::IniFormat);
            file.setValue(QStringLiteral("database/backend"), QStringLiteral("postgres"));
            // Mixed case is accepted and stored in lower case, as the comparison below shows.
            file.setValue(QStringLiteral("database/sslmode"), QStringLiteral("Verify-Full"));
            file.setValue(QStringLiteral("database/sslrootcert"), QStringLiteral("/etc/ca.crt"));
            file.setValue(QStringLiteral("database/odbc_driver"),
                          QStringLiteral("ODBC Driver 18 for SQL Server"));
            file.setValue(QStringLiteral("database/encrypt"), QStringLiteral("strict"));
        }
        AppSettings settings;
        QCOMPARE(ReadSettingsFile(path, QStringLiteral("RUKNA_UNSET_PASSWORD"), settings),
                 std::nullopt);
        QCOMPARE(settings.connection.sslMode, QStringLiteral("verify-full"));
        QCOMPARE(settings.connection.sslRootCert, QStringLiteral("/etc/ca.crt"));
        QCOMPARE(settings.connection.encrypt, QStringLiteral("strict"));
    }

    void postgresConnectOptions() {
        ConnectionSettings s;
        s.connectTimeoutSeconds = 7;
        s.sslMode = QStringLiteral("verify-full");
        // Options are joined by semicolons in a fixed order: timeout, the client_min_messages
        // option, then sslmode.
        QCOMPARE(PostgresConnectOptions(s),
                 QStringLiteral("connect_timeout=7;options=-cclient_min_messages=warning;"
                                "sslmode=verify-full"));
        // A root certificate path is single-quoted with backslash escapes, so /srv/the
        // CA's\file.crt becomes '/srv/the CA\'s\\file.crt'.
        s.sslRootCert = QStringLiteral("/srv/the CA's\\file.crt");
        QVERIFY(PostgresConnectOptions(s).endsWith(
            QStringLiteral(";sslrootcert='/srv/the CA\\'s\\\\file.crt'")));
    }

    // The encryption in the words of each driver; FreeTDS ignores the vendor's word.
    void sqlServerConnectionString_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("encrypt");
        QTest::addColumn<QString>("ending");
        const QString freeTds = QStringLiteral("FreeTDS");
        const QString vendor = QStringLiteral("ODBC Driver 18 for SQL Server");
        // An empty encrypt setting adds no key, leaving the driver's own default.
        QTest::newRow("FreeTDS, driver default") << freeTds << QString() << QStringLiteral("}c}");
        QTest::newRow("FreeTDS, no")
            << freeTds << QStringLiteral("no") << QStringLiteral("}c};Encryption=off");
        QTest::newRow("FreeTDS, yes")
            << freeTds << QStringLiteral("yes") << QStringLiteral("}c};Encryption=require");
        QTest::newRow("vendor, driver default") << vendor << QString() << QStringLiteral("}c}");
        QTest::newRow("vendor, yes")
            << vendor << QStringLiteral("yes") << QStringLiteral("}c};Encrypt=yes");
        QTest::newRow("vendor, strict")
            << vendor << QStringLiteral("strict") << QStringLiteral("}c};Encrypt=strict");
    }
    void sqlServerConnectionString() {
        QFETCH(QString, driver);
        QFETCH(QString, encrypt);
        QFETCH(QString, ending);
        ConnectionSettings s;
        s.backend = Backend::SqlServer;
        s.odbcDriver = driver;
        s.server = QStringLiteral("db.local");
        s.database = QStringLiteral("market");
        s.user = QStringLiteral("rukna");
        // The password holds a semicolon and a closing brace: it is wrapped in braces with the
        // brace doubled, so a;b}c becomes {a;b}}c}, and each row's ending begins with the tail }c}
        // of that escape.
        s.password = QStringLiteral("a;b}c");
        s.encrypt = encrypt;
        QCOMPARE(SqlServerConnectionString(s),
                 QStringLiteral("Driver={%1};SERVER=db.local;DATABASE=market;UID=rukna;PWD={a;b}")
                         .arg(driver) +
                     ending);
    }
};

RUKNA_TEST_MAIN(TestSettings)
#include "test_settings.moc"
