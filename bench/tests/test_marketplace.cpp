/*
 * Generates small marketplaces on each backend and checks the result. It checks the row counts and
 * order states against the summary, the one-per-key and quantity invariants, places and the Cairo
 * weighting, and the reservation text format. It also checks the known accounts, that the indexes
 * come back, and that a second run on filled tables is refused. Further tests cover the
 * alternative drug spellings and their effect on offers, and show that one seed always rebuilds
 * the same rows.
 */
#include "accounts/account_store.h"
#include "accounts/governorate_table.h"
#include "data/gateway.h"
#include "support/database_fixture.h"
#include "support/drug_names.h"
#include "support/marketplace.h"
#include "support/test_main.h"
#include "util/search_folding.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <vector>

namespace {

// 60 pharmacies, 30 warehouses, 3,000 offers, 4,000 order lines and 200 surplus postings. The
// Cairo weight keeps its default, and no offers are respelled.
MarketplaceScale TinyScale() {
    return MarketplaceScale{QStringLiteral("tiny"), 60, 30, 3000, 4000, 200};
}

MarketplaceOptions TinyOptions() {
    // The known pharmacy and warehouse replace the first generated ones, and the operator is one
    // more pharmacy, giving 60 + 30 + 1 = 91 accounts.
    MarketplaceOptions options;
    options.scale = TinyScale();
    options.pharmacy = KnownMember{QStringLiteral("1001234567"), QStringLiteral("صيدلية التجربة"),
                                   QStringLiteral("secret-1")};
    options.warehouse =
        KnownMember{QStringLiteral("1007654321"), QStringLiteral("مخازن التجربة للادوية"),
                    QStringLiteral("secret-1")};
    options.operatorAccount = KnownMember{QStringLiteral("1000000000"),
                                          QStringLiteral("ادارة ركنة"), QStringLiteral("secret-1")};
    return options;
}

// Every row of the four tables in a fixed order, hashed: equal marketplaces, equal digests.
QByteArray Digest(Gateway& gateway) {
    // Each value is followed by 0x1f, so ("ab", "c") and ("a", "bc") hash differently. The loop
    // stops at 15, the widest select, or at the first invalid column.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* sql :
         {"SELECT storename, storeadress, storeid, storetype, mohafaza, markaz FROM duzozedomydata "
          "ORDER BY storeid",
          "SELECT drugname, price, diskout, minimum, storeid, dates, storename, mohafaza, markaz, "
          "quant FROM duzozedoopera ORDER BY storeid, drugname",
          "SELECT storegomla, storecut, datee, drugname, diskout, quant, price, mohafaza, markaz, "
          "storeid, oksaidaly, okmagzan, dateelong, storeidm, oknumber FROM duzozedobuy ORDER BY "
          "storeid, storeidm, drugname, dateelong, oknumber",
          "SELECT storename, datee, drugname, quant, price, mohafaza, markaz, storeid, expire, "
          "chating FROM duzozedorawakid ORDER BY storeid, drugname"}) {
        auto query = gateway.select(QString::fromLatin1(sql));
        if (!query)
            return {};
        while (query->next())
            for (int c = 0; c < 15 && query->value(c).isValid(); ++c)
                hash.addData(query->value(c).toString().toUtf8() + '\x1f');
    }
    return hash.result();
}

} // namespace

class TestMarketplace : public QObject {
    Q_OBJECT
private slots:
    // Adds one data row per backend, so the test runs once on each.
    void generatesConsistentMarketplace_data() { AddBackendRows(); }
    void generatesConsistentMarketplace() {
        RUKNA_TEST_DATABASE(db);
        MarketplaceSummary summary;
        const auto error = GenerateMarketplace(DbConnection(), TinyOptions(), &summary);
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        // The fixture collects database errors, and the generation must have raised none.
        QVERIFY(db.errors.isEmpty());

        // The counts asked for, every order state among them.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedomydata")),
                 QStringLiteral("91"));
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedomydata WHERE storetype = 2")),
            QStringLiteral("30"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("3000"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")),
                 QStringLiteral("4000"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedorawakid")),
                 QStringLiteral("200"));
        QCOMPARE(summary.orderLines, qint64(4000));
        QVERIFY(summary.basketLines > 0 && summary.preparedLines > 0 && summary.executedLines > 0 &&
                summary.arrivedLines > 0);
        // Order number '0' marks basket lines. oksaidaly 'ok' marks arrived lines. okmagzan 'ok'
        // covers both executed and arrived lines, and every other order number is 12 characters
        // long.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE oknumber = '0'")),
                 QString::number(summary.basketLines));
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE oksaidaly = 'ok'")),
            QString::number(summary.arrivedLines));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE okmagzan = 'ok'")),
                 QString::number(summary.arrivedLines + summary.executedLines));
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE oknumber <> '0' AND "
                                    "LENGTH(oknumber) <> 12")),
            QStringLiteral("0"));

        // The marketplace's invariants.
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT storeid, drugname FROM "
                     "duzozedoopera GROUP BY storeid, drugname HAVING COUNT(*) > 1) d")),
                 QStringLiteral("0"));
        // Basket lines, whose order number is shorter than 2, hold one line per pharmacy,
        // warehouse and drug.
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT storeid, storeidm, drugname FROM "
                                    "duzozedobuy WHERE LENGTH(oknumber) < 2 GROUP BY storeid, "
                                    "storeidm, drugname HAVING COUNT(*) > 1) d")),
            QStringLiteral("0"));
        // No offer's quantity is less than the total ordered of it from that warehouse.
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera o WHERE quant < (SELECT "
                                    "SUM(quant) FROM duzozedobuy b WHERE b.storeidm = o.storeid "
                                    "AND b.drugname = o.drugname)")),
            QStringLiteral("0"));
        // No account number occurs twice.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT storeid FROM duzozedomydata "
                                         "GROUP BY storeid HAVING COUNT(*) > 1) d")),
                 QStringLiteral("0"));
        // Orders go to warehouses of the pharmacy's own governorate.
        QCOMPARE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy b JOIN duzozedomydata w ON "
                                    "w.storeid = b.storeidm WHERE w.mohafaza <> b.mohafaza")),
            QStringLiteral("0"));
        // Drug names stay within the 30-character column.
        QCOMPARE(
            db.value(QStringLiteral("SELECT MAX(LENGTH(drugname)) FROM duzozedoopera")).toInt() <=
                30,
            true);

        // Places as the picker names them.
        QSet<QString> places;
        // Every generated governorate and district pair must be one the governorate table lists.
        for (const Governorate& governorate : Governorates())
            for (const QString& district : governorate.districts)
                places.insert(governorate.caption + QLatin1Char('|') + district);
        for (const QString& place : db.column(
                 QStringLiteral("SELECT DISTINCT mohafaza || '|' || markaz FROM duzozedomydata")))
            QVERIFY2(places.contains(place), qPrintable(place));
        // Cairo holds the most accounts, and ties are broken by name so the result is fixed.
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT mohafaza FROM duzozedomydata GROUP BY mohafaza ORDER BY "
                     "COUNT(*) DESC, mohafaza")),
                 QStringLiteral("القاهرة"));

        // Reservations: "<CR LF><name>  -  <number>" of other members of the governorate, once
        // each.
        const QRegularExpression entry(QStringLiteral("^(.+)  -  (\\d{10})$"));
        int entries = 0;
        struct Posting {
            QString text, poster, governorate;
        };
        // The postings are collected first, so the per-entry lookups below run after the posting
        // query has finished.
        std::vector<Posting> reserved;
        {
            auto postings = SelectSql(QStringLiteral(
                "SELECT chating, storeid, mohafaza FROM duzozedorawakid WHERE chating <> ''"));
            QVERIFY(postings);
            while (postings->next())
                reserved.push_back({postings->value(0).toString(), postings->value(1).toString(),
                                    postings->value(2).toString()});
        }
        for (const Posting& posting : reserved) {
            // Each entry starts with CR LF, so dropping the first two characters and splitting on
            // CR LF yields the entries.
            QVERIFY(posting.text.startsWith(QStringLiteral("\r\n")));
            QSet<QString> numbers;
            for (const QString& line : posting.text.mid(2).split(QStringLiteral("\r\n"))) {
                const auto match = entry.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                QVERIFY(match.captured(2) != posting.poster);
                QVERIFY(!numbers.contains(match.captured(2)));
                numbers.insert(match.captured(2));
                // The entry's name and number must belong to an account in the poster's own
                // governorate.
                QCOMPARE(
                    db.value(QStringLiteral("SELECT mohafaza FROM duzozedomydata WHERE storeid = ? "
                                            "AND storename = ?"),
                             {match.captured(2), match.captured(1)}),
                    posting.governorate);
                ++entries;
            }
        }
        // Every entry across all postings adds up to the reservation count the summary reports.
        QCOMPARE(qint64(entries), summary.reservations);

        // The known accounts: in Cairo, with their password, the pharmacy's basket and
        // deliveries, the warehouse's new orders.
        QCOMPARE(
            CheckPassword(DbConnection(), QStringLiteral("1001234567"), QStringLiteral("secret-1")),
            LoginCheck::Admitted);
        QCOMPARE(
            CheckPassword(DbConnection(), QStringLiteral("1000000000"), QStringLiteral("other")),
            LoginCheck::WrongPassword);
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT mohafaza FROM duzozedomydata WHERE storeid = '1007654321'")),
                 QStringLiteral("القاهرة"));
        QVERIFY(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE storeid = '1001234567' "
                                    "AND oknumber = '0'"))
                .toInt() > 0);
        QVERIFY(
            db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE storeid = '1001234567' "
                                    "AND oknumber <> '0' AND oksaidaly = ''"))
                .toInt() > 0);
        // More than one pharmacy holds basket lines for the known warehouse.
        QVERIFY(db.value(QStringLiteral(
                             "SELECT COUNT(DISTINCT storeid) FROM duzozedobuy WHERE storeidm = "
                             "'1007654321' AND oknumber = '0'"))
                    .toInt() > 1);
        // The known pharmacy appears in at least one reservation.
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedorawakid WHERE chating LIKE "
                                        "'%  -  1001234567%'"))
                    .toInt() > 0);

        // The indexes are back, and a second run refuses to add to the rows.
        const QString indexes =
            DbConnection().dialect().backend() == Backend::Sqlite
                ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                 "'index' AND name LIKE 'ix!_%' ESCAPE '!'")
                : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname "
                                 "LIKE 'ix!_%' ESCAPE '!'");
        QVERIFY(db.value(indexes).toInt() >= 6);
        // Tables that already hold rows make generation fail with that message, and the row count
        // stays at 4,000.
        const auto refusal = GenerateMarketplace(DbConnection(), TinyOptions());
        QVERIFY(refusal && refusal->contains(QStringLiteral("already holds rows")));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")),
                 QStringLiteral("4000"));
    }

    // Each other spelling changes one thing the search folds away, so that every spelling
    // of a drug finds the others.
    void otherSpellingsFoldToTheName() {
        // The order of each spelling list matters, because OtherSpellings must return exactly
        // these, in this order.
        const struct {
            const char16_t* name;
            std::vector<const char16_t*> spellings;
        } cases[] = {
            {u"اموكسيل 500مجم",
             // No tatweel or vowel mark after an alef, which joins no letter after it.
             {u"أموكسيل 500مجم", u"إموكسيل 500مجم", u"اموكسيل ٥٠٠مجم", u"اموكسيل ۵۰۰مجم"}},
            {u"هاي بيوتيك شراب", {u"هاى بيوتيك شراب", u"هـاي بيوتيك شراب", u"هَاي بيوتيك شراب"}},
            {u"Concor 5mg 30 tab", {u"CONCOR 5MG 30 TAB", u"concor 5mg 30 tab"}},
            {u"مونتيماكس اطفال 10مجم اقراص",
             {u"مونتيماكس أطفال 10مجم اقراص", u"مونتيماكس إطفال 10مجم اقراص",
              u"مـونتيماكس اطفال 10مجم اقراص", u"مَونتيماكس اطفال 10مجم اقراص",
              u"مونتيماكس اطفال ١٠مجم اقراص", u"مونتيماكس اطفال ۱۰مجم اقراص"}},
            // 30 characters already: nothing may grow past the column.
            {u"كالسيوم ساندوز 500مجم 100 قرصة",
             {u"كالسيوم ساندوز 500مجم 100 قرصه", u"كالسيوم ساندوز ٥٠٠مجم ١٠٠ قرصة",
              u"كالسيوم ساندوز ۵۰۰مجم ۱۰۰ قرصة"}},
        };
        for (const auto& c : cases) {
            const QString name = QString::fromUtf16(c.name);
            std::vector<QString> expected;
            for (const char16_t* spelling : c.spellings)
                expected.push_back(QString::fromUtf16(spelling));
            const std::vector<QString> spellings = OtherSpellings(name);
            QCOMPARE(spellings, expected);
            // Every spelling folds to the same search text as the name, so a search for one finds
            // the others.
            for (const QString& spelling : spellings)
                QCOMPARE(FoldForSearch(spelling), FoldForSearch(name));
        }
    }

    void respelledOffersStayOnePerWarehouseAndName_data() { AddBackendRows(); }
    void respelledOffersStayOnePerWarehouseAndName() {
        RUKNA_TEST_DATABASE(db);
        MarketplaceOptions options = TinyOptions();
        // Half of the offers get another spelling.
        options.scale.respelledShare = 0.5;
        QVERIFY(!GenerateMarketplace(DbConnection(), options));
        QVERIFY(db.errors.isEmpty());
        // At least one hamza, tatweel or Arabic-Indic five shows that respelling took place.
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE drugname LIKE "
                                        "'%أ%' OR drugname LIKE '%ـ%' OR drugname LIKE '%٥%'"))
                    .toInt() > 0);
        // Respelled names still leave one offer per warehouse and spelling.
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT storeid, drugname FROM "
                     "duzozedoopera GROUP BY storeid, drugname HAVING COUNT(*) > 1) d")),
                 QStringLiteral("0"));
        // Order lines name the drug as their warehouse's offer writes it.
        QCOMPARE(db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM duzozedobuy b WHERE NOT EXISTS (SELECT 1 FROM "
                     "duzozedoopera o WHERE o.storeid = b.storeidm AND o.drugname = b.drugname)")),
                 QStringLiteral("0"));
    }

    void sameSeedSameMarketplace() {
        // Each run writes its own SQLite file in a fresh temporary folder, so no run sees
        // another's rows.
        QTemporaryDir folder;
        QByteArray digests[3];
        for (int i = 0; i < 3; ++i) {
            ConnectionSettings settings;
            settings.sqlitePath = folder.filePath(QStringLiteral("m%1.sqlite").arg(i));
            Gateway gateway(settings, QStringLiteral("determinism"));
            MarketplaceOptions options = TinyOptions();
            // With an empty member password, no password hashes are written.
            options.memberPassword.clear();
            // Runs 0 and 1 share a seed and must match. Run 2 uses seed + 1 and must differ.
            options.seed += i == 2 ? 1 : 0;
            QVERIFY(!GenerateMarketplace(gateway, options));
            digests[i] = Digest(gateway);
            QVERIFY(!digests[i].isEmpty());
        }
        QCOMPARE(digests[0], digests[1]);
        QVERIFY(digests[0] != digests[2]);
    }
};

RUKNA_TEST_MAIN(TestMarketplace)
#include "test_marketplace.moc"
