#include "data/acting_member.h"
#include "data/gateway.h"
#include "purchasing/offer_search.h"
#include "support/database_fixture.h"
#include "support/test_main.h"

namespace {

const ActingMember kPharmacy{QStringLiteral("1001"), QStringLiteral("صيدلية النور"),
                             QStringLiteral("القاهرة"), QStringLiteral("مدينة نصر"), 1};

// Each offer as the test compares it: warehouse, name and discount.
QStringList Listed(const std::vector<FoundOffer>& offers) {
    QStringList listed;
    for (const FoundOffer& offer : offers)
        listed << offer.storeid + QLatin1Char('|') + offer.drugname + QLatin1Char('|') +
                      offer.diskout;
    return listed;
}

// The same search folding each offer's name as it is read, without the dictionary.
QStringList ListedByFolding(Gateway& gateway, const QString& typed) {
    QStringList listed;
    auto query = gateway.select(OfferSearchSql(gateway, QString()),
                                {SearchPattern(typed), kPharmacy.governorate});
    while (query && query->next())
        listed << query->value(1).toString() + QLatin1Char('|') + query->value(5).toString() +
                      QLatin1Char('|') + query->value(4).toString();
    return listed;
}

} // namespace

// Where the server keeps a dictionary of names, the search first asks it which names hold
// the fragment; it must list exactly what folding every offer's name lists.
class TestOfferSearchPaths : public QObject {
    Q_OBJECT
private slots:
    void theDictionaryFindsWhatFoldingFinds_data() { AddBackendRows(EnforcedRow::With); }
    void theDictionaryFindsWhatFoldingFinds() {
        RUKNA_TEST_DATABASE(db);
        Gateway& gateway = db.as(kPharmacy);
        if (gateway.nameDictionary().isEmpty())
            QSKIP("this server keeps no dictionary of names: the search folds each name");
        // 700 names that hold "زنك" (some in other spellings), each offered in Cairo with a
        // discount of its own, and in Giza with better ones that a Cairo pharmacy never sees.
        db.exec(QStringLiteral(
            "INSERT INTO duzozedoopera (drugname, storeid, storename, mohafaza, diskout, price, "
            "quant) SELECT CASE WHEN g % 7 = 0 THEN 'زِنك ' ELSE 'زنك ' END || g || ' اقراص', "
            "'2001', 'مخزن الامل', 'القاهرة', g / 10.0, 20, 5 FROM generate_series(1, 700) g "
            "UNION ALL SELECT 'زنك ' || g || ' اقراص', '2002', 'مخزن الجيزة', 'الجيزة', 90 + g "
            "/ 100.0, 20, 5 FROM generate_series(1, 20) g UNION ALL SELECT 'فيتامين سى', "
            "'2001', 'مخزن الامل', 'القاهرة', 50, 20, 5"));
        const struct {
            const char* typed;
            bool fewNames; // read through the name index, not down the discount index
            int listed;
        } cases[] = {
            {"زنك 12", true, 17},    // the words in order: 12, 112, 120..129, 212, ...
            {"فيتامين سي", true, 1}, // another spelling of the one name
            {"زنك", false, 50},      // more names than the name index is worth
            {"اقراص", false, 50},    {"زيزفون", true, 0}, // no name holds it: nothing to read
            {"زنك_1_ ", true, 50}, // "_" stays one character: 1, 10..19, 100..199
        };
        for (const auto& c : cases) {
            const QString typed = QString::fromUtf8(c.typed);
            const auto statement = PrepareOfferSearch(gateway, kPharmacy.governorate, typed);
            QVERIFY(statement);
            // The names looked up come bound in place of the pattern.
            QCOMPARE(statement->values.value(0) != SearchPattern(typed), c.fewNames);
            const auto offers = SearchOffers(gateway, kPharmacy, typed);
            QVERIFY(offers);
            QCOMPARE(Listed(*offers).size(), c.listed);
            QCOMPARE(Listed(*offers), ListedByFolding(gateway, typed));
        }
        QVERIFY(db.errors.isEmpty());
    }
};

RUKNA_TEST_MAIN(TestOfferSearchPaths)
#include "test_offer_search_paths.moc"
