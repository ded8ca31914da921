/*
 * Checks the schema functions on each backend row from AddBackendRows. It covers the column order
 * of the four tables, the column defaults, and the messages and emptying when the Create functions
 * recreate the tables. It also checks that reopening adds passhash to an older account table while
 * keeping its rows, and that the named indexes exist. RUKNA_TEST_DATABASE supplies db, whose exec,
 * value and column calls run SQL and whose errors list must stay empty. Columns and the Create
 * functions work on the shared DbConnection.
 */
#include "data/gateway.h"
#include "data/schema.h"
#include "support/database_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"

#include <QSqlRecord>

namespace {
// Returns field names in table order, lowercased so the checks do not depend on the case a backend
// reports. An unknown table gives an empty record and so an empty list.
QStringList Columns(const QString& table) {
    const QSqlRecord record = DbConnection().database().record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i).toLower());
    return names;
}
} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void columnsInOrder_data() { AddBackendRows(); }
    void columnsInOrder() {
        RUKNA_TEST_DATABASE(db);
        // Comparing the joined list shows the whole column order in one message when it differs.
        QCOMPARE(
            Columns(QStringLiteral("duzozedomydata")).join(QLatin1Char(',')),
            QStringLiteral("storename,password,storeadress,storeid,storetype,mohafaza,markaz,auth,"
                           "activeupto,classy,passhash"));
        QCOMPARE(
            Columns(QStringLiteral("duzozedoopera")).join(QLatin1Char(',')),
            QStringLiteral("drugname,price,diskout,minimum,storeid,dates,storename,mohafaza,markaz,"
                           "quant,classy"));
        QCOMPARE(
            Columns(QStringLiteral("duzozedobuy")).join(QLatin1Char(',')),
            QStringLiteral("storegomla,storecut,datee,drugname,diskout,quant,price,mohafaza,markaz,"
                           "storeid,oksaidaly,okmagzan,dateelong,storeidm,oknumber"));
        QCOMPARE(
            Columns(QStringLiteral("duzozedorawakid")).join(QLatin1Char(',')),
            QStringLiteral("storename,datee,drugname,diskout,quant,price,mohafaza,markaz,storeid,"
                           "expire,chating"));
    }

    void defaults_data() { AddBackendRows(); }
    void defaults() {
        RUKNA_TEST_DATABASE(db);
        // Only storeid is given, so every other column takes its default.
        db.exec(QStringLiteral("INSERT INTO duzozedomydata (storeid) VALUES ('5')"));
        QCOMPARE(db.value(QStringLiteral("SELECT storetype FROM duzozedomydata")),
                 QStringLiteral("1"));
        QCOMPARE(db.value(QStringLiteral("SELECT auth FROM duzozedomydata")), QStringLiteral("1"));
        QCOMPARE(db.value(QStringLiteral("SELECT activeupto FROM duzozedomydata")),
                 QStringLiteral("1"));
        // QString compares null and empty as equal, so this passes whether the three columns
        // default to empty strings or the concatenation yields NULL.
        QCOMPARE(
            db.value(QStringLiteral("SELECT storename || mohafaza || markaz FROM duzozedomydata")),
            QString());
        db.exec(QStringLiteral("INSERT INTO duzozedobuy (storeid) VALUES ('5')"));
        QCOMPARE(db.value(QStringLiteral("SELECT oknumber FROM duzozedobuy")), QStringLiteral("0"));
        QCOMPARE(db.value(QStringLiteral("SELECT datee FROM duzozedobuy")), QStringLiteral("1"));
        // The default oknumber, or '0' when it is NULL, has length 1, so exactly the one inserted
        // row is counted.
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM duzozedobuy WHERE LENGTH(COALESCE(oknumber,'0'))<2")),
                 QStringLiteral("1"));
    }

    void recreateShowsMessagesAndEmpties_data() { AddBackendRows(); }
    void recreateShowsMessagesAndEmpties() {
        RUKNA_TEST_DATABASE(db);
        ScriptedDialogs dialogs;
        db.exec(QStringLiteral("INSERT INTO duzozedoopera (storeid) VALUES ('5')"));
        // std::nullopt means no error was returned. Four calls produce three messages, because the
        // surplus table shows none.
        QCOMPARE(CreateAccountTable(DbConnection()), std::nullopt);
        QCOMPARE(CreateOfferTable(DbConnection()), std::nullopt);
        QCOMPARE(CreateOrderTable(DbConnection()), std::nullopt);
        QCOMPARE(CreateSurplusTable(DbConnection()), std::nullopt);
        QCOMPARE(dialogs.messages, (QStringList{QStringLiteral("Table CReated duzozedomydata"),
                                                QStringLiteral("Table  created duzozedoopera"),
                                                QStringLiteral("Table Created duzozedobuy")}));
        // The row inserted before recreation is gone.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("0"));
        QCOMPARE(Columns(QStringLiteral("duzozedobuy")).size(), 15);
        QVERIFY(Columns(QStringLiteral("duzozedomydata")).contains(QStringLiteral("passhash")));
        QVERIFY(db.errors.isEmpty());
    }

    void olderDatabaseIsUpgradedInPlace_data() { AddBackendRows(); }
    void olderDatabaseIsUpgradedInPlace() {
        RUKNA_TEST_DATABASE(db);
        // The account table exactly as an older client made it: no passhash, no index.
        DropTable(QStringLiteral("duzozedomydata"));
        // Runs only the first statement of AccountTable's list, through the backend's dialect. The
        // check below confirms this leaves out passhash.
        db.exec(DbConnection().dialect().ddl(AccountTable().statements.first()));
        db.exec(
            QStringLiteral("INSERT INTO duzozedomydata (storeid, storename) VALUES ('7', 'old')"));
        QVERIFY(!Columns(QStringLiteral("duzozedomydata")).contains(QStringLiteral("passhash")));
        // Closing and reopening lets OpenConnection upgrade the existing table, which must add
        // passhash and keep the row with storeid 7.
        DbConnection().close();
        QVERIFY(OpenConnection());
        QVERIFY(Columns(QStringLiteral("duzozedomydata")).contains(QStringLiteral("passhash")));
        QCOMPARE(
            db.value(QStringLiteral("SELECT storename FROM duzozedomydata WHERE storeid = '7'")),
            QStringLiteral("old"));
        // The added column holds nothing for rows that existed before it.
        QVERIFY(db.value(QStringLiteral("SELECT passhash FROM duzozedomydata")).isEmpty());
        // Opening again changes nothing more.
        DbConnection().close();
        // A second open must find nothing left to change and must record no error.
        QVERIFY(OpenConnection());
        QVERIFY(db.errors.isEmpty());
    }

    void indexesExist_data() { AddBackendRows(); }
    void indexesExist() {
        RUKNA_TEST_DATABASE(db);
        // SQLite lists indexes in sqlite_master. Any other backend is read through PostgreSQL's
        // pg_indexes view.
        const QString sql =
            DbConnection().dialect().backend() == Backend::Sqlite
                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")
                : QStringLiteral("SELECT indexname FROM pg_indexes");
        const QStringList indexes = db.column(sql);
        // On failure, QVERIFY2 reports the name of the index that is missing.
        for (const char* name :
             {"ix_accounts_storeid", "ix_offers_store_drug", "ix_offers_governorate_drug",
              "ix_offers_governorate_discount", "ix_orders_seller_drug", "ix_orders_buyer",
              "ix_surplus_governorate"})
            QVERIFY2(indexes.contains(QLatin1String(name)), name);
    }
};

RUKNA_TEST_MAIN(TestSchema)
#include "test_schema.moc"
