#include "session/settings.h"
#include "support/test_main.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstRunWritesPrivateDefaults() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rukna.ini"));
        qputenv("RUKNA_CONFIG", path.toUtf8());
        QCOMPARE(LoadSettings(), std::nullopt);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(Settings().connection.backend, Backend::Sqlite);
        QVERIFY(!Settings().connection.sqlitePath.isEmpty());
        QCOMPARE(Settings().operators.resetCode.size(), 9);
        QCOMPARE(Settings().operators.clearCode.size(), 9);
        QCOMPARE(Settings().operators.allOrdersCode.size(), 7);
        QVERIFY(Settings().operators.account.isEmpty());
        qunsetenv("RUKNA_CONFIG");
    }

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
        qunsetenv("RUKNA_DB_PASSWORD");
        QCOMPARE(LoadSettings(), std::nullopt);
        QCOMPARE(Settings().connection.password, QStringLiteral("in-file"));
        qunsetenv("RUKNA_CONFIG");
    }

    void badSettingsAreNamed_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown backend")
            << QByteArray("[database]\nbackend=oracle\n") << QStringLiteral("database/backend");
        QTest::newRow("bad port") << QByteArray("[database]\nport=abc\n")
                                  << QStringLiteral("database/port");
        QTest::newRow("odbc without string") << QByteArray("[database]\nbackend=odbc\n")
                                             << QStringLiteral("database/odbc_connection");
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
        QVERIFY2(problem->contains(named), qPrintable(*problem));
        qunsetenv("RUKNA_CONFIG");
    }

    void sqlServerConnectionString() {
        ConnectionSettings s;
        s.backend = Backend::SqlServer;
        s.odbcDriver = QStringLiteral("FreeTDS");
        s.server = QStringLiteral("db.local");
        s.database = QStringLiteral("market");
        s.user = QStringLiteral("rukna");
        s.password = QStringLiteral("a;b}c");
        QCOMPARE(SqlServerConnectionString(s),
                 QStringLiteral(
                     "Driver={FreeTDS};SERVER=db.local;DATABASE=market;UID=rukna;PWD={a;b}}c}"));
    }
};

RUKNA_TEST_MAIN(TestSettings)
#include "test_settings.moc"
