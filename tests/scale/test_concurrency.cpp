#include "data/acting_member.h"
#include "data/gateway.h"
#include "scale/worker_runs.h"
#include "session/current_account.h"
#include "support/database_fixture.h"
#include "surplus/surplus_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace scale;

namespace {

constexpr int kPharmacies = 20;
constexpr int kOrdersEach = 200;
constexpr int kWarehouseProcesses = 2; // per warehouse: two desks of the same warehouse
constexpr int kMembers = 8;
constexpr int kReservationsEach = 30;
// Scarce whatever the timing: every pharmacy orders every offer, at least one unit each
// time, and its last order of an offer stays reserved on it whether or not a warehouse
// prepared it. So the last orders alone ask more than an offer holds, and some orders
// must be refused however the processes happen to run.
constexpr int kStock = kPharmacies - 1;
static_assert(kOrdersEach >= 6, "each pharmacy orders each of the six offers");

QStringList Warehouses() {
    QStringList warehouses;
    for (const ScaleOffer& offer : Offers()) {
        if (!warehouses.contains(offer.warehouse))
            warehouses.append(offer.warehouse);
    }
    return warehouses;
}

ActingMember Member(int i) {
    AccountRecord account;
    account.storeid = MemberNumber(i);
    account.storename = MemberName(i);
    return ActingMemberOf(account);
}

} // namespace

// Pharmacies, warehouses and members as separate client processes on one PostgreSQL
// database, all at once on the same few offers and postings.
class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    // With a shared login, and server-enforced with each desk logged in as its member.
    void busyMarketplaceKeepsItsRules_data() {
        QTest::addColumn<QString>("backend");
        QTest::newRow("postgres") << QStringLiteral("postgres");
        QTest::newRow("enforced-postgres") << QStringLiteral("enforced-postgres");
    }
    void busyMarketplaceKeepsItsRules() {
        RUKNA_TEST_DATABASE(db);
        QVERIFY(SeedMarketplace(DbConnection(), kStock));
        const auto login = [&db](const QString& number, const QString& name,
                                 qint16 type) -> std::optional<ConnectionSettings> {
            if (!db.serverEnforced())
                return std::nullopt;
            return db.loginOf(ActingMember{number, name, kGovernorate, kDistrict, type});
        };

        QElapsedTimer timer;
        timer.start();
        WorkerRuns runs(db.settings());
        for (int i = 0; i < kPharmacies; ++i) {
            runs.start(QStringLiteral("pharmacy"), PharmacyNumber(i), PharmacyName(i),
                       {QStringLiteral("--count"), QString::number(kOrdersEach),
                        QStringLiteral("--seed"), QString::number(i)},
                       login(PharmacyNumber(i), PharmacyName(i), 1));
        }
        for (const QString& warehouse : Warehouses()) {
            const QString name = Offers()[Warehouses().indexOf(warehouse) * 3].warehouseName;
            for (int desk = 0; desk < kWarehouseProcesses; ++desk) {
                runs.start(QStringLiteral("warehouse"), warehouse, name,
                           {QStringLiteral("--count"), QString::number(kOrdersEach),
                            QStringLiteral("--seed"), QString::number(desk),
                            QStringLiteral("--stock"), QString::number(kStock)},
                           login(warehouse, name, 2));
            }
        }
        for (int i = 0; i < kMembers; ++i) {
            runs.start(QStringLiteral("member"), MemberNumber(i), MemberName(i),
                       {QStringLiteral("--count"), QString::number(kReservationsEach),
                        QStringLiteral("--seed"), QString::number(i)},
                       login(MemberNumber(i), MemberName(i), 1));
        }
        // A deadline for a hung worker only, far beyond any run on a loaded machine.
        const std::vector<WorkerResult> results = runs.finish(270000);
        const qint64 elapsed = timer.elapsed();
        VerifyWorkersClean(results);

        const auto total = [&](const char* role, const char* key) {
            return Total(results, QLatin1String(role), QLatin1String(key));
        };
        qInfo(
            "%d processes, %d pharmacies x %d orders in %lld ms: placed %d, refused for stock %d; "
            "warehouses published %d, prepared %d; members reserved %d, already %d, full %d",
            runs.size(), kPharmacies, kOrdersEach, elapsed, total("pharmacy", "placed"),
            total("pharmacy", "refused"), total("warehouse", "published"),
            total("warehouse", "prepared"), total("member", "reserved"), total("member", "already"),
            total("member", "full"));

        // Every action was answered: nothing failed, and each refusal by its own message.
        for (const char* role : {"pharmacy", "warehouse", "member"}) {
            QCOMPARE(total(role, "failed"), 0);
            QCOMPARE(total(role, "unchecked"), 0);
        }
        QCOMPARE(total("pharmacy", "placed") + total("pharmacy", "refused"),
                 kPharmacies * kOrdersEach);
        QVERIFY(total("pharmacy", "placed") > 0);
        QVERIFY(total("pharmacy", "refused") > 0); // the stock cannot cover every order
        QCOMPARE(total("pharmacy", "messages"), total("pharmacy", "refused"));
        QCOMPARE(total("warehouse", "published"),
                 kOrdersEach * kWarehouseProcesses * static_cast<int>(Warehouses().size()));
        QCOMPARE(total("warehouse", "messages"), 0);
        QCOMPARE(total("member", "reserved") + total("member", "already") + total("member", "full"),
                 kMembers * kReservationsEach);
        QCOMPARE(total("member", "messages"), total("member", "already") + total("member", "full"));

        // One offer row per warehouse and drug, none over-reserved.
        for (const ScaleOffer& offer : Offers()) {
            QCOMPARE(db.column(QStringLiteral("SELECT quant FROM duzozedoopera WHERE storeid = ? "
                                              "AND drugname = ?"),
                               {offer.warehouse, offer.drug}),
                     QStringList{QString::number(kStock)});
            const double reserved =
                db.value(QStringLiteral("SELECT COALESCE(SUM(quant), 0) FROM duzozedobuy WHERE "
                                        "storeidm = ? AND drugname = ?"),
                         {offer.warehouse, offer.drug})
                    .toDouble();
            QVERIFY2(reserved <= kStock, qPrintable(QStringLiteral("%1 of %2 reserves %3")
                                                        .arg(offer.warehouse, offer.drug)
                                                        .arg(reserved)));
        }
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QString::number(Offers().size()));

        // At most one unprepared line per pharmacy, drug and warehouse.
        QCOMPARE(db.column(QStringLiteral("SELECT storeid FROM duzozedobuy WHERE "
                                          "LENGTH(COALESCE(oknumber, '0')) < 2 GROUP BY storeid, "
                                          "storeidm, drugname HAVING COUNT(*) > 1")),
                 QStringList());
        QVERIFY(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE "
                                        "LENGTH(COALESCE(oknumber, '0')) > 2"))
                    .toInt() > 0);

        // The last order each pharmacy placed from each offer is still there.
        for (const WorkerResult& result : results) {
            for (const QString& last : result.notesOf(kLastPlacedWord)) {
                const QStringList key = last.split(QLatin1Char('|'));
                QCOMPARE(
                    db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE storeid = ? "
                                            "AND storeidm = ? AND drugname = ? AND dateelong = ?"),
                             {result.account, key[0], key[1], key[2]}),
                    QStringLiteral("1"));
            }
        }

        // Every reservation that landed is in its posting's text exactly once, and
        // nothing else is.
        for (const QString& drug : SurplusDrugs()) {
            const QString text =
                db.value(QStringLiteral("SELECT chating FROM duzozedorawakid WHERE drugname = ?"),
                         {drug}) +
                QStringLiteral("\r\n");
            int landed = 0;
            for (int i = 0; i < kMembers; ++i) {
                const auto& result = results[runs.size() - kMembers + i];
                const int reported = static_cast<int>(result.notesOf(kReservedWord).count(drug));
                QCOMPARE(text.count(ReservationEntry(Member(i)) + QStringLiteral("\r\n")),
                         reported);
                landed += reported;
            }
            QCOMPARE(text.count(QStringLiteral("  -  ")), landed);
        }
    }
};

// Without widgets: the workers show the screens, this program only watches the server.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_concurrency.moc"
