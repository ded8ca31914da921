#include "data/dialect.h"
#include "data/gateway.h"
#include "data/schema.h"
#include "support/database_fixture.h"
#include "support/search_spellings.h"
#include "support/test_main.h"
#include "util/search_folding.h"

#include <QFile>

namespace {

// Every character the folding changes, some it keeps, and the spellings of the tests.
QStringList FoldingSamples() {
    const SearchFoldingCharacters& table = SearchFoldingTable();
    QStringList samples{table.from,
                        table.dropped,
                        QStringLiteral("أَمُوكْسِيلّ ٥٠٠ مـجـم"),
                        QStringLiteral("Ä é ß ء ي و ه ا ب ک ی ۀ"), // unchanged
                        QString::fromUcs4(U"x\U0001F48Aآ"),
                        QStringLiteral("%_!*?#[]"),
                        QString()};
    samples += SpellingNames();
    return samples;
}

} // namespace

class TestSearchFolding : public QObject {
    Q_OBJECT
private slots:
    void foldsAsTheRuleSays_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("alef forms") << QStringLiteral("أإآٱا") << QStringLiteral("ااااا");
        QTest::newRow("ya, hamza on ya and waw")
            << QStringLiteral("ى ئ ؤ") << QStringLiteral("ي ي و");
        QTest::newRow("ta marbuta") << QStringLiteral("فوارة") << QStringLiteral("فواره");
        QTest::newRow("marks and tatweel dropped")
            << QStringLiteral("كـونْجِسّتَالٌ ٰ") << QStringLiteral("كونجستال ");
        QTest::newRow("both Arabic digit sets")
            << QStringLiteral("٠١٢٣٤٥٦٧٨٩ ۰۱۲۳۴۵۶۷۸۹") << QStringLiteral("0123456789 0123456789");
        QTest::newRow("Latin case") << QStringLiteral("PanADol 5") << QStringLiteral("panadol 5");
        QTest::newRow("wildcards kept") << QStringLiteral("%_!*?#[]") << QStringLiteral("%_!*?#[]");
    }
    void foldsAsTheRuleSays() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(FoldForSearch(text), folded);
    }

    // The server's rukna_fold gives what the client's folding gives.
    void serverFoldsAsTheClient_data() { AddBackendRows(); }
    void serverFoldsAsTheClient() {
        RUKNA_TEST_DATABASE(db);
        for (const QString& sample : FoldingSamples()) {
            const QString server =
                db.value(QStringLiteral("SELECT %1")
                             .arg(DbConnection().dialect().foldedForSearch(QStringLiteral("?"))),
                         {sample});
            QCOMPARE(server, FoldForSearch(sample));
        }
        QVERIFY(db.errors.isEmpty());
    }

    // PostgreSQL keeps each name the offers carry once, with its folded spelling, however
    // the offer was written; elsewhere the search folds each offer's name itself.
    void theServerKeepsEveryOffersName_data() { AddBackendRows(EnforcedRow::With); }
    void theServerKeepsEveryOffersName() {
        RUKNA_TEST_DATABASE(db);
        if (DbConnection().dialect().backend() != Backend::Postgres) {
            QVERIFY(DbConnection().nameDictionary().isEmpty());
            return;
        }
        const QString dictionary = db.serverEnforced() ? QStringLiteral("rukna.drug_names")
                                                       : QStringLiteral("rukna_drug_names");
        QCOMPARE(DbConnection().nameDictionary(), dictionary);
        const QString amoxil = QStringLiteral("أموكسيل ٥٠٠");
        const QString rany = QStringLiteral("رانى");
        const QString folded =
            QStringLiteral("SELECT folded FROM %1 WHERE name = ?").arg(dictionary);
        db.exec(QStringLiteral("INSERT INTO duzozedoopera (drugname, storeid, mohafaza) VALUES "
                               "(?, '1000000001', 'القاهرة'), (?, '1000000002', 'القاهرة'), "
                               "('بروفين', '1000000003', 'الجيزة')"),
                {amoxil, amoxil});
        db.exec(QStringLiteral("UPDATE duzozedoopera SET drugname = ? WHERE drugname = 'بروفين'"),
                {rany});
        QCOMPARE(db.value(folded, {amoxil}), QStringLiteral("اموكسيل 500"));
        QCOMPARE(db.value(folded, {rany}), QStringLiteral("راني"));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM %1 WHERE name = ?").arg(dictionary),
                          {amoxil}),
                 QStringLiteral("1"));
        if (db.serverEnforced())
            return; // the server's set-up made it; the desk upgrades nothing there

        // An older database, with an earlier version's trigram index on every offer's
        // folded name, gets the dictionary from the index builder with the other missing
        // indexes, behind the progress window, never on the spot while the login waits;
        // the offers already there are in it and the earlier index is gone.
        db.exec(QStringLiteral("DROP TABLE rukna_drug_names"));
        db.exec(QStringLiteral("DROP TRIGGER offers_drug_names_insert ON duzozedoopera"));
        db.exec(QStringLiteral("CREATE INDEX ix_offers_folded_name ON duzozedoopera USING gin "
                               "(rukna_fold(drugname) gin_trgm_ops)"));
        QStringList handed;
        SetIndexBuilder([&handed](Gateway& gateway, const std::vector<IndexDefinition>& missing) {
            for (const IndexDefinition& index : missing) {
                handed << index.name;
                QVERIFY(!CreateIndex(gateway, index));
            }
        });
        const auto error = EnsureSchema(DbConnection());
        SetIndexBuilder({});
        QVERIFY(!error);
        QCOMPARE(handed, QStringList{QStringLiteral("rukna_drug_names")});
        QVERIFY(MissingIndexes(DbConnection()).empty());
        QCOMPARE(db.value(folded, {amoxil}), QStringLiteral("اموكسيل 500"));
        QCOMPARE(db.value(folded, {rany}), QStringLiteral("راني"));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = "
                                         "'ix_offers_folded_name'")),
                 QStringLiteral("0"));
        QVERIFY(db.value(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                        "'ix_drug_names_folded'"))
                    .contains(QStringLiteral("gin (folded gin_trgm_ops)")));
        QVERIFY(db.errors.isEmpty());
    }

    // SQL Server gets the same table as TRANSLATE and REPLACE, compared byte for byte.
    void sqlServerFoldsWithTheSameTable() {
        const auto dialect = MakeDialect(Backend::SqlServer);
        const SearchFoldingCharacters& table = SearchFoldingTable();
        const QString sql = dialect->foldedForSearch(QStringLiteral("drugname"));
        QVERIFY(sql.contains(QStringLiteral("TRANSLATE(drugname COLLATE Latin1_General_100_BIN2, "
                                            "N'%1', N'%2')")
                                 .arg(table.from, table.to)));
        QCOMPARE(table.from.size(), table.to.size());
        for (const QChar dropped : table.dropped)
            QVERIFY(sql.contains(QStringLiteral("NCHAR(%1), N'')").arg(dropped.unicode())));
        QCOMPARE(sql.count(QStringLiteral("REPLACE(")), table.dropped.size());
    }

    // The server set-up defines the same function as the client's schema upgrade.
    void serverSetupFoldsAsTheClient() {
        QFile script(QStringLiteral(":/sql/server_enforced.sql"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(script.readAll());
        QVERIFY(text.contains(PostgresFoldExpression(QStringLiteral("$1"))));
        QVERIFY(text.contains(QStringLiteral("gin (folded gin_trgm_ops)")));
    }
};

RUKNA_TEST_MAIN(TestSearchFolding)
#include "test_search_folding.moc"
