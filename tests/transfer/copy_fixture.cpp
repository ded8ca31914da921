/*
 * Builds throwaway databases for the copy tests and turns their contents into text that can be
 * compared. newDatabase writes an INI settings file into the temporary folder. For any kind other
 * than sqlite, it first creates a PostgreSQL database through a short-lived admin connection, then
 * opens the database once through Gateway. connection, exec and rows share named Qt connections
 * recorded in connections_. The destructor closes and removes those connections, then drops every
 * PostgreSQL database the fixture created. FillAwkwardMarketplace writes edge-case rows through
 * any open connection, so that rows() of a source and a target can be compared after a copy.
 */
#include "copy_fixture.h"

#include "data/gateway.h"
#include "session/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <cfloat>

namespace {

// Reads a port from the named environment variable. An unset, non-numeric, zero or negative value
// yields nullopt, so callers treat only positive ports as a configured server.
std::optional<int> PostgresPort(const char* variable = "RUKNA_TEST_PG_PORT") {
    bool ok = false;
    const int port = qEnvironmentVariableIntValue(variable, &ok);
    return ok && port > 0 ? std::optional<int>(port) : std::nullopt;
}

bool AdminExec(const QString& sql, int port) {
    const QString name = QStringLiteral("copy_admin");
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(port);
        admin.setUserName(QStringLiteral("postgres"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery query(admin);
            ok = query.exec(sql);
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// These columns are printed at single precision by rows(). They are matched against field names
// after lower-casing.
const QStringList kRealColumns{QStringLiteral("price"), QStringLiteral("diskout"),
                               QStringLiteral("quant")};

} // namespace

CopyFixture::CopyFixture() = default;

// Connections are closed and removed before the drops, so no session of this fixture is still
// attached. WITH (FORCE) also ends any other session still connected to the database.
CopyFixture::~CopyFixture() {
    for (const QString& name : connections_) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    for (const auto& [database, port] : postgresDatabases_)
        AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database), port);
}

// Both servers must be configured. If either variable is unset or not positive, this returns the
// reason text, which the tests pass to their skip.
std::optional<QString> CopyFixture::postgresUnavailable() const {
    if (!PostgresPort() || !PostgresPort("RUKNA_TEST_PG_TLS_PORT"))
        return QStringLiteral(
            "no PostgreSQL servers: RUKNA_TEST_PG_PORT or RUKNA_TEST_PG_TLS_PORT is not set");
    return std::nullopt;
}

// Returns the settings-file path, or an empty string when the database cannot be created, read
// back or opened. counter_ numbers both the INI and the SQLite file, so db1.ini goes with
// db1.sqlite.
QString CopyFixture::newDatabase(const QString& kind) {
    const QString file = folder_.filePath(QStringLiteral("db%1.ini").arg(++counter_));
    QSettings settings(file, QSettings::IniFormat);
    if (kind == QLatin1String("sqlite")) {
        settings.setValue(QStringLiteral("database/backend"), QStringLiteral("sqlite"));
        settings.setValue(QStringLiteral("database/sqlite_path"),
                          folder_.filePath(QStringLiteral("db%1.sqlite").arg(counter_)));
    } else {
        // The name joins the process id, the milliseconds since the epoch modulo 100000000 and the
        // counter. For example, pid 4242, a time ending 12345678 and counter 3 give
        // rk_copy_4242_12345678_3, so parallel processes and reruns on one server are unlikely to
        // collide.
        const QString database = QStringLiteral("rk_copy_%1_%2_%3")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                                     .arg(counter_);
        const bool tls = kind == QLatin1String("postgres-tls");
        // Falls back to 5432 when the variable is unset; tests without a server are stopped by
        // postgresUnavailable, not here.
        const int port =
            PostgresPort(tls ? "RUKNA_TEST_PG_TLS_PORT" : "RUKNA_TEST_PG_PORT").value_or(5432);
        if (!AdminExec(QStringLiteral("CREATE DATABASE %1").arg(database), port))
            return {};
        // Recorded only after CREATE succeeds, so the destructor drops only databases this fixture
        // made.
        postgresDatabases_.append({database, port});
        // The TLS kind also takes the plain PostgreSQL branch below; only sslmode and sslrootcert
        // set it apart.
        if (tls) {
            settings.setValue(QStringLiteral("database/sslmode"), QStringLiteral("verify-full"));
            settings.setValue(QStringLiteral("database/sslrootcert"),
                              qEnvironmentVariable("RUKNA_TEST_PG_CA"));
        }
        if (kind != QLatin1String("odbc-postgres")) {
            settings.setValue(QStringLiteral("database/backend"), QStringLiteral("postgres"));
            settings.setValue(QStringLiteral("database/server"), QStringLiteral("127.0.0.1"));
            settings.setValue(QStringLiteral("database/port"), port);
            settings.setValue(QStringLiteral("database/name"), database);
            settings.setValue(QStringLiteral("database/user"), QStringLiteral("postgres"));
        } else {
            // The ODBC kind reaches the same server and database through a DSN-less connection
            // string with an empty password, instead of separate server, port and name keys.
            settings.setValue(QStringLiteral("database/backend"), QStringLiteral("odbc"));
            settings.setValue(QStringLiteral("database/odbc_dialect"), QStringLiteral("postgres"));
            settings.setValue(QStringLiteral("database/odbc_connection"),
                              QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;"
                                             "Port=%1;Database=%2;Uid=postgres;Pwd=;")
                                  .arg(port)
                                  .arg(database));
        }
    }
    // Writes the INI file to disk before ReadSettingsFile reads it back by path.
    settings.sync();
    // The tables as the program makes them.
    AppSettings read;
    // A non-empty result from ReadSettingsFile is a problem text. Here it only makes the method
    // return an empty path, without logging.
    if (ReadSettingsFile(file, QStringLiteral("RUKNA_DB_PASSWORD"), read))
        return {};
    // Uses a connection name of its own, apart from the names connection() builds. The Gateway is
    // a local object, so it is gone by the time the path is returned.
    Gateway made(read.connection, QStringLiteral("copy_fixture_made"));
    made.setErrorSink([](const QString& error) { qWarning("%s", qPrintable(error)); });
    if (!made.open())
        return {};
    return file;
}

// The connection is named after the settings file's base name, so db3.ini maps to
// copy_fixture_db3. Setup runs once per fixture and later calls reuse the name. Read and open
// problems are only warned about, and the name is still recorded, so this setup is not repeated.
QSqlDatabase CopyFixture::connection(const QString& settingsFile) {
    const QString name = QStringLiteral("copy_fixture_") + QFileInfo(settingsFile).baseName();
    if (!connections_.contains(name)) {
        AppSettings read;
        if (const auto problem =
                ReadSettingsFile(settingsFile, QStringLiteral("RUKNA_DB_PASSWORD"), read))
            qWarning("%s", qPrintable(*problem));
        if (const auto failure = OpenDatabaseConnection(read.connection, name))
            qWarning("%s", qPrintable(*failure));
        connections_.append(name);
    }
    return QSqlDatabase::database(name);
}

// Binds the values in order to positional placeholders. If prepare or exec fails, the current test
// is marked failed with the SQL and the driver error, and control returns normally to the caller.
void CopyFixture::exec(const QString& settingsFile, const QString& sql,
                       const QVariantList& values) {
    QSqlQuery query(connection(settingsFile));
    bool ok = query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok)
        QTest::qFail(qPrintable(sql + QStringLiteral(": ") + query.lastError().text()), __FILE__,
                     __LINE__);
}

// Builds one line per row as table|value|value..., using the columns the database reports, in
// their reported order. The whole list is then sorted, so the order in which a backend returns
// rows does not matter.
QStringList CopyFixture::rows(const QString& settingsFile) {
    QStringList all;
    const QSqlDatabase db = connection(settingsFile);
    for (const char* table :
         {"duzozedomydata", "duzozedoopera", "duzozedobuy", "duzozedorawakid"}) {
        const QSqlRecord record = db.record(QString::fromLatin1(table));
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names.append(record.fieldName(i).toLower());
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2")
                            .arg(names.join(QLatin1Char(',')), QString::fromLatin1(table)))) {
            QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
            return {};
        }
        while (query.next()) {
            QStringList values{QString::fromLatin1(table)};
            for (int i = 0; i < names.size(); ++i) {
                const QVariant value = query.value(i);
                // NULL prints as <NULL> and each text is wrapped in brackets, so an empty text
                // shows as [] and stays distinct from NULL. REAL columns are rounded to float and
                // printed with 9 significant digits. For example, 0.1 stored as a double prints as
                // 0.100000001, the same as 0.1 stored as a float.
                if (value.isNull())
                    values.append(QStringLiteral("<NULL>"));
                else if (kRealColumns.contains(names[i]))
                    values.append(QString::number(static_cast<float>(value.toDouble()), 'g', 9));
                else
                    values.append(QLatin1Char('[') + value.toString() + QLatin1Char(']'));
            }
            all.append(values.join(QLatin1Char('|')));
        }
    }
    all.sort();
    return all;
}

// Inserts 2 accounts, 2 + plainRows offers, 2 orders and 2 surplus rows, so plainRows 3000 gives
// 3008 rows.
void FillAwkwardMarketplace(const QSqlDatabase& db, int plainRows) {
    const QString quotes = QStringLiteral("O'Brien \"Store\" ''x'';--");
    const QString slashes = QStringLiteral("C:\\path\\N\ttab\nline\r\nend\\");
    const QString marked = QStringLiteral("صَيْدَلِيَّةُ الشِّفَاءِ");
    const QString cp1256Only = QStringLiteral("پچژگ œ€‰ éàç");
    QString longComment;
    // Repeats the phrase, CRLF included, until it passes 800 characters, then cuts it to exactly
    // 800.
    while (longComment.size() < 800)
        longComment += QStringLiteral("\r\nمخزن النور  -  1007654321");
    longComment.truncate(800);
    const double largestReal = FLT_MAX;
    // QVariants with a type but no value, used where a column must receive NULL. QString() is
    // passed elsewhere for empty texts.
    const QVariant nullText(QMetaType(QMetaType::QString));
    const QVariant nullNumber(QMetaType(QMetaType::Double));

    // The same bind-and-report steps as CopyFixture::exec, but on a given connection instead of a
    // settings file.
    const auto run = [&db](const QString& sql, const QVariantList& values) {
        QSqlQuery query(db);
        bool ok = query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!(ok && query.exec()))
            QTest::qFail(qPrintable(sql + QStringLiteral(": ") + query.lastError().text()),
                         __FILE__, __LINE__);
    };
    const QString accounts = QStringLiteral(
        "INSERT INTO duzozedomydata (storename, password, storeadress, storeid, storetype, "
        "mohafaza, markaz, auth, activeupto, classy, passhash) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    // auth and activeupto receive 2147483647 and -2147483647.
    run(accounts, {quotes, QString(), slashes, QStringLiteral("1001234567"), 1, marked, cp1256Only,
                   2147483647, -2147483647, 0, nullText});
    run(accounts, {QStringLiteral("\\N"), nullText, QStringLiteral(""), QStringLiteral("5"), 2,
                   QString(), nullText, nullNumber, 1, 1,
                   QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA")});
    const QString offers = QStringLiteral(
        "INSERT INTO duzozedoopera (drugname, price, diskout, minimum, storeid, dates, storename, "
        "mohafaza, markaz, quant, classy) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    // FLT_MAX and its negation, and 1.17549435e-38 (FLT_MIN) on the next row, test the REAL
    // limits.
    run(offers, {marked, largestReal, -largestReal, 1, QStringLiteral("1007654321"), 250630, quotes,
                 cp1256Only, QString(), 0.1, 1});
    run(offers, {cp1256Only, 12.3, 1.17549435e-38, nullNumber, QString(), 1, slashes, nullText,
                 marked, nullNumber, nullNumber});
    // Plain offers vary with i. storeid pads i % 100 to two digits, dates cycles through 28
    // values, and quant counts down from 1000.
    for (int i = 0; i < plainRows; ++i)
        run(offers, {QStringLiteral("دواء رقم %1 اقراص").arg(i), 10 + i * 0.25, i % 40, 1 + i % 5,
                     QStringLiteral("10076543%1").arg(i % 100, 2, 10, QLatin1Char('0')),
                     250101 + i % 28, QStringLiteral("مخزن %1").arg(i % 100),
                     QStringLiteral("القاهرة"), QStringLiteral("مدينة نصر"), 1000 - i % 1000, 1});
    const QString orders = QStringLiteral(
        "INSERT INTO duzozedobuy (storegomla, storecut, datee, drugname, diskout, quant, price, "
        "mohafaza, markaz, storeid, oksaidaly, okmagzan, dateelong, storeidm, oknumber) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    run(orders, {quotes + cp1256Only, marked, QStringLiteral("250630"), slashes, 33.5, largestReal,
                 0.0, QString(), nullText, QStringLiteral("1001234567"), QStringLiteral("ok"),
                 QString(), QStringLiteral("250630235959"), QStringLiteral("1007654321"),
                 QStringLiteral("250630120000")});
    run(orders, {nullText, QString(), nullText, QStringLiteral("\\"), nullNumber, -1.5, 1e-7,
                 marked, cp1256Only, QString(), nullText, QStringLiteral("ok"), QString(), nullText,
                 QStringLiteral("0")});
    const QString surplus = QStringLiteral(
        "INSERT INTO duzozedorawakid (storename, datee, drugname, diskout, quant, price, "
        "mohafaza, markaz, storeid, expire, chating) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    run(surplus, {marked, QStringLiteral("250630"), cp1256Only, 50, 3, 19.99, quotes, slashes,
                  QStringLiteral("1001234567"), QStringLiteral("2612"), longComment});
    // The second comment has every space replaced by a quote, so it keeps 800 characters but is
    // full of quotes.
    run(surplus,
        {QString(), nullText, QString(), 0, 0, largestReal, QString(), QString(), QString(),
         nullText, QString(longComment).replace(QLatin1Char(' '), QLatin1Char('\''))});
}
