// A desk whose server sits behind PgBouncer in transaction mode: consecutive statements
// may run on different server sessions, so the gateway writes each value into the text
// as a literal quoted by the driver instead of preparing on the server. The values must
// arrive exactly as bound, placeholders inside quotes and comments stay text, and a
// value takes the type of its place as a prepared statement's parameter does.
#include "data/gateway.h"
#include "support/postgres_server.h"

#include <QtTest>

namespace {

// The process id in the role name, and in the database name below, keeps concurrent runs on one
// server from colliding.
const QString kRole = QStringLiteral("rk_pooled_desk_%1").arg(QCoreApplication::applicationPid());
const QString kPassword = QStringLiteral("pooled-desk-1");

} // namespace

class PooledStatements : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void valuesArriveAsBound_data();
    void valuesArriveAsBound();
    void transactionsKeepTheirSession();

private:
    // Runs SQL directly on the real server port against the postgres database, never through the
    // pooler that the desk uses.
    QString superuser(const QString& sql) {
        return SuperuserValue(port_, QStringLiteral("postgres"), sql);
    }
    Gateway& desk() { return *desk_; }

    // Stays 0 until initTestCase has a pooled server. cleanupTestCase returns early while it is 0,
    // so nothing is dropped when set-up stopped before that point.
    int port_ = 0;
    QString database_;
    std::unique_ptr<Gateway> desk_;
    QStringList errors_;
};

void PooledStatements::initTestCase() {
    RUKNA_REQUIRE_POOLED_SERVER(ports);
    port_ = ports->server;
    database_ = QStringLiteral("rk_pooled_%1").arg(QCoreApplication::applicationPid());
    // Dropping first clears a role left by an interrupted run with the same process id, so CREATE
    // ROLE cannot fail on a duplicate.
    superuser(QStringLiteral("DROP ROLE IF EXISTS %1").arg(kRole));
    superuser(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kRole, kPassword));
    superuser(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database_, kRole));

    // The desk connects through ports->pgbouncer, while the superuser statements above go to
    // ports->server.
    ConnectionSettings settings = TestServerSettings(ports->pgbouncer, database_, kRole, kPassword);
    settings.transactionPooling = true;
    desk_ = std::make_unique<Gateway>(settings, QStringLiteral("pooled_desk"));
    // Errors gathered here become the failure text of the QVERIFY2 checks in every test.
    desk_->setErrorSink([this](const QString& error) { errors_.append(error); });
    QVERIFY2(desk().open(), qPrintable(errors_.join(QLatin1Char('\n'))));
    QVERIFY(desk().execute(QStringLiteral("CREATE TABLE names (storeid VARCHAR(11), name TEXT)")));
    // The second row's name holds a quote, a backslash and a question mark. The first data row
    // must find that row by this exact value.
    QVERIFY(desk().execute(QStringLiteral("INSERT INTO names VALUES (?, ?), (?, ?)"),
                           {QStringLiteral("1001"), QStringLiteral("الشفاء"),
                            QStringLiteral("1002"), QStringLiteral("O'Brien \\ ?")}));
}

void PooledStatements::cleanupTestCase() {
    if (port_ == 0)
        return;
    // The gateway is released before DROP DATABASE. WITH (FORCE) still ends any sessions the
    // pooler keeps open on that database.
    desk_.reset();
    superuser(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
    superuser(QStringLiteral("DROP ROLE IF EXISTS %1").arg(kRole));
}

void PooledStatements::valuesArriveAsBound_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("expected");
    // A null QVariant typed as QString binds SQL NULL, not an empty string, so COALESCE yields
    // 'none'.
    const QVariant null = QVariant(QMetaType(QMetaType::QString));
    QTest::newRow("quote, backslash and question mark in a value")
        << QStringLiteral("SELECT storeid FROM names WHERE name = ?")
        << QVariantList{QStringLiteral("O'Brien \\ ?")} << QStringList{QStringLiteral("1002")};
    QTest::newRow("Arabic text and a character outside the basic plane")
        << QStringLiteral("SELECT ? || ?")
        << QVariantList{QStringLiteral("دواء "), QStringLiteral("💊")}
        << QStringList{QStringLiteral("دواء 💊")};
    // PostgreSQL has no operator comparing a varchar column with an unquoted integer, so the bound
    // 1001 must take the column's text type to match row 1001.
    QTest::newRow("a number compared with a text column, as a parameter would be")
        << QStringLiteral("SELECT name FROM names WHERE storeid = ?") << QVariantList{1001}
        << QStringList{QStringLiteral("الشفاء")};
    // For x = 1 and 2, x + 100 gives 101 and 102, and LIMIT 2 stops there. The limit value must
    // arrive as an integer.
    QTest::newRow("a number in arithmetic and in a limit")
        << QStringLiteral("SELECT x + ? FROM generate_series(1, 10) x ORDER BY x LIMIT ?")
        << QVariantList{100, 2} << QStringList{QStringLiteral("101"), QStringLiteral("102")};
    // Under the real cast, 1.25 times 2 is exactly 2.5, so the text comparison is exact.
    QTest::newRow("a real") << QStringLiteral("SELECT ?::real * 2") << QVariantList{1.25}
                            << QStringList{QStringLiteral("2.5")};
    QTest::newRow("null") << QStringLiteral("SELECT COALESCE(?, 'none')") << QVariantList{null}
                          << QStringList{QStringLiteral("none")};
    // Trace of the SQL: '?''?' is the literal ?'?, and the first bare ? receives 'a'. The ? in
    // "which?" is part of the column name and the one after -- is in the comment. The ? after the
    // newline receives 'b' as a second column. Only column 0 is read, so the single row is "?'?a".
    QTest::newRow("question marks in a literal, a quoted name and a comment stay")
        << QStringLiteral("SELECT '?''?' || ? AS \"which?\" -- and ?\n, ?")
        << QVariantList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("?'?a")};
}

void PooledStatements::valuesArriveAsBound() {
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, expected);
    QStringList rows;
    auto query = desk().select(sql, values);
    // A failed select gives an empty result, and the collected errors become the failure message.
    QVERIFY2(query, qPrintable(errors_.join(QLatin1Char('\n'))));
    while (query->next())
        rows.append(query->value(0).toString());
    QCOMPARE(rows, expected);
}

// A transaction holds one server session from BEGIN to its end: its own uncommitted rows
// are visible to it, a rollback leaves nothing, and the login stays the desk's own.
void PooledStatements::transactionsKeepTheirSession() {
    int seenInside = 0;
    // Returning false from the callback refuses the transaction, which is expected to roll it back
    // and report Outcome::Refused.
    const auto outcome = desk().transaction([&](Transaction& tx) {
        if (!tx.execute(QStringLiteral("INSERT INTO names VALUES (?, ?)"),
                        {QStringLiteral("1003"), QStringLiteral("مؤقت")}))
            return false;
        auto seen =
            tx.select(QStringLiteral("SELECT count(*) FROM names WHERE storeid = ?"), {1003});
        if (seen && seen->next())
            seenInside = seen->value(0).toInt();
        return false;
    });
    QCOMPARE(outcome, Gateway::Outcome::Refused);
    QCOMPARE(seenInside, 1);
    // After the rollback, only the two rows from initTestCase remain. session_user shows that the
    // pooler logged in with the desk's role.
    auto after = desk().select(QStringLiteral("SELECT count(*), session_user FROM names"));
    QVERIFY(after && after->next());
    QCOMPARE(after->value(0).toInt(), 2);
    QCOMPARE(after->value(1).toString(), kRole);
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(PooledStatements)
#include "test_pooled_statements.moc"
