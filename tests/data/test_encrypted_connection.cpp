/*
 * Opens Gateway connections to two PostgreSQL test servers, one with TLS and one without, across
 * sslmode values and CA files. A connection that opens must leave the error sink empty, and
 * pg_stat_ssl must report whether it is encrypted. A refused connection must give exactly one
 * message, starting with the expected text and not containing the password. initTestCase stops the
 * class when any of its four environment variables is unset.
 */
#include "data/gateway.h"
#include "support/skip_without_server.h"
#include "support/test_main.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

// Connections to the test servers of scripts/start-test-postgres.sh: one speaking TLS
// with a certificate for the address 127.0.0.1 signed by RUKNA_TEST_PG_CA, one without
// TLS.
class TestEncryptedConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        for (const char* name : {"RUKNA_TEST_PG_PORT", "RUKNA_TEST_PG_TLS_PORT", "RUKNA_TEST_PG_CA",
                                 "RUKNA_TEST_PG_OTHER_CA"}) {
            if (qEnvironmentVariableIsEmpty(name)) {
                const QString why =
                    QStringLiteral("no TLS test server: %1 is not set").arg(QLatin1String(name));
                // The reason names the unset variable.
                RUKNA_SKIP_WITHOUT_SERVER(qPrintable(why));
            }
        }
        // The CA file under a name that needs quoting in libpq's connection string.
        QVERIFY(folder_.isValid());
        // The space and the apostrophe are what need quoting. folder_ lives as long as the test
        // object, so the copy lasts through every row.
        rightCa_ = folder_.filePath(QStringLiteral("the server's CA.crt"));
        QVERIFY(QFile::copy(qEnvironmentVariable("RUKNA_TEST_PG_CA"), rightCa_));
    }

    void sslModes_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("tlsServer");
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("ca");
        // Empty: connects, and the column says whether the connection is encrypted;
        // else the beginning of the message the member sees.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("encrypted");

        // The certificate holds the address, not the name, so localhost is the host that does not
        // match.
        const QString ip = QStringLiteral("127.0.0.1");
        const QString name = QStringLiteral("localhost");
        QTest::newRow("verify-full, the right CA") << ip << true << QStringLiteral("verify-full")
                                                   << QStringLiteral("right") << QString() << true;
        // verify-ca checks only the signer, so localhost connects even though the certificate
        // holds just the address.
        QTest::newRow("verify-ca checks no name") << name << true << QStringLiteral("verify-ca")
                                                  << QStringLiteral("right") << QString() << true;
        // With no CA file, prefer still uses TLS when the server offers it, and the server
        // confirms this in the query below.
        QTest::newRow("prefer encrypts when it can")
            << ip << true << QStringLiteral("prefer") << QString() << QString() << true;
        QTest::newRow("disable never encrypts")
            << ip << true << QStringLiteral("disable") << QString() << QString() << false;
        QTest::newRow("verify-full, another CA")
            << ip << true << QStringLiteral("verify-full") << QStringLiteral("other")
            << QStringLiteral("شهادة خادم قاعدة البيانات غير موقعة من الجهة") << false;
        QTest::newRow("verify-ca, another CA")
            << ip << true << QStringLiteral("verify-ca") << QStringLiteral("other")
            << QStringLiteral("شهادة خادم قاعدة البيانات غير موقعة من الجهة") << false;
        QTest::newRow("verify-full, a name the certificate does not hold")
            << name << true << QStringLiteral("verify-full") << QStringLiteral("right")
            << QStringLiteral("شهادة خادم قاعدة البيانات لا تخص الاسم") << false;
        QTest::newRow("verify-full, no CA file")
            << ip << true << QStringLiteral("verify-full") << QStringLiteral("missing")
            << QStringLiteral("ملف الجهة الموقعة على شهادة الخادم") << false;
        // Against the server without TLS, require and verify-full both refuse with the same
        // message, whatever the CA.
        QTest::newRow("require, a server without TLS")
            << ip << false << QStringLiteral("require") << QString()
            << QStringLiteral("خادم قاعدة البيانات لا يقبل الاتصال المشفر") << false;
        QTest::newRow("verify-full, a server without TLS")
            << ip << false << QStringLiteral("verify-full") << QStringLiteral("right")
            << QStringLiteral("خادم قاعدة البيانات لا يقبل الاتصال المشفر") << false;
    }
    void sslModes() {
        QFETCH(QString, server);
        QFETCH(bool, tlsServer);
        QFETCH(QString, sslMode);
        QFETCH(QString, ca);
        QFETCH(QString, refusal);
        QFETCH(bool, encrypted);

        ConnectionSettings settings;
        settings.backend = Backend::Postgres;
        settings.server = server;
        // tlsServer chooses which of the two servers' ports to use.
        settings.port = qEnvironmentVariableIntValue(tlsServer ? "RUKNA_TEST_PG_TLS_PORT"
                                                               : "RUKNA_TEST_PG_PORT");
        settings.database = QStringLiteral("postgres");
        settings.user = QStringLiteral("postgres");
        settings.password = QStringLiteral("never-shown-7391");
        settings.sslMode = sslMode;
        // An empty ca column leaves sslRootCert unset.
        if (ca == QLatin1String("right"))
            settings.sslRootCert = rightCa_;
        else if (ca == QLatin1String("other"))
            settings.sslRootCert = qEnvironmentVariable("RUKNA_TEST_PG_OTHER_CA");
        else if (ca == QLatin1String("missing"))
            settings.sslRootCert = folder_.filePath(QStringLiteral("no-such-ca.crt"));

        // Through the gateway, as the desk and the copy command open it; its error sink
        // receives what the member reads.
        QStringList messages;
        {
            // The gateway lives only inside this block, so it is closed before the messages are
            // counted, and anything it reports while closing counts too.
            Gateway gateway(settings, QStringLiteral("tls-test"));
            gateway.setErrorSink([&messages](const QString& text) { messages << text; });
            // open succeeds exactly for the rows that expect no refusal.
            QCOMPARE(gateway.open(), refusal.isEmpty());
            if (refusal.isEmpty()) {
                QSqlQuery query(gateway.database());
                QVERIFY(query.exec(
                    QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
                QVERIFY(query.next());
                QCOMPARE(query.value(0).toBool(), encrypted);
            }
        }
        if (refusal.isEmpty()) {
            QVERIFY(messages.isEmpty());
            return;
        }
        // The whole message is printed when it does not start with the row's text.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(refusal), qPrintable(messages.first()));
        // The password set above must not appear in what the member reads.
        QVERIFY(!messages.first().contains(settings.password));
    }

private:
    QTemporaryDir folder_;
    QString rightCa_;
};

RUKNA_TEST_MAIN(TestEncryptedConnection)
#include "test_encrypted_connection.moc"
