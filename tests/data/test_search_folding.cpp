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
        if (DbConnection().dialect().backend() == Backend::Postgres) {
            // The schema upgrade gave the offers a trigram index on the folded names and
            // fine statistics of them.
            QVERIFY(
                db.value(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                        "'ix_offers_folded_name'"))
                    .contains(QStringLiteral("gin (rukna_fold((drugname)::text) gin_trgm_ops)")));
            QCOMPARE(db.value(QStringLiteral("SELECT stxstattarget FROM pg_statistic_ext WHERE "
                                             "stxname = 'st_offers_folded_name'")),
                     QStringLiteral("1000"));
            // A database that lacks the index (an older one, large) gets it from the index
            // builder with the other missing indexes, behind the progress window, never
            // on the spot while the login waits.
            QVERIFY(DbConnection().execute(QStringLiteral("DROP INDEX ix_offers_folded_name")));
            QStringList handed;
            SetIndexBuilder(
                [&handed](Gateway& gateway, const std::vector<IndexDefinition>& missing) {
                    for (const IndexDefinition& index : missing) {
                        handed << index.name;
                        QVERIFY(!CreateIndex(gateway, index));
                    }
                });
            const auto error = EnsureSchema(DbConnection());
            SetIndexBuilder({});
            QVERIFY(!error);
            QCOMPARE(handed, QStringList{QStringLiteral("ix_offers_folded_name")});
            QVERIFY(MissingIndexes(DbConnection()).empty());
        }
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
        QVERIFY(text.contains(QStringLiteral("gin (public.rukna_fold(drugname) gin_trgm_ops)")));
    }
};

RUKNA_TEST_MAIN(TestSearchFolding)
#include "test_search_folding.moc"
