#include "data/gateway.h"
#include "purchasing/marketplace_rows.h"
#include "purchasing/order_placement.h"

#include <QMutex>
#include <latch>
#include <thread>
#include <vector>

// Pharmacies on their own connections order the last units of one offer at the same
// moment: the row lock (or SQLite's write lock) makes each stock check see the lines
// committed before it, so the offer is never over-reserved.
class TestOrderConcurrency : public QObject {
    Q_OBJECT
private slots:
    void lastUnitsAreNeverOverReserved_data() { AddBackendRows(EnforcedRow::With); }
    void lastUnitsAreNeverOverReserved() {
        RUKNA_TEST_DATABASE(db);
        const QString drug = QStringLiteral("انسولين ميكستارد");
        const double stock = 10;
        InsertOffer(db, OfferRow{drug, 120, 8, QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
                                 QStringLiteral("القاهرة"), stock});
        InsertOrder(db, OrderRow{drug, 1, QStringLiteral("1999")}); // 9 units left

        constexpr int kPharmacies = 8;
        constexpr double kEach = 3;
        std::vector<OrderOutcome> outcomes(kPharmacies, OrderOutcome::Failed);
        QStringList errors;
        QMutex errorsLock;
        std::vector<ActingMember> buyers;
        std::vector<ConnectionSettings> logins;
        for (int i = 0; i < kPharmacies; ++i) {
            buyers.push_back({QString::number(1001 + i), QStringLiteral("صيدلية %1").arg(i),
                              QStringLiteral("القاهرة"), QString(), 1});
            logins.push_back(db.loginOf(buyers.back()));
        }
        std::latch ready(kPharmacies);
        std::vector<std::thread> threads;
        for (int i = 0; i < kPharmacies; ++i) {
            threads.emplace_back([&, i] {
                // SQLite's writers queue behind one another: however slowly a loaded
                // machine serves them, none gives up waiting.
                ConnectionSettings settings = logins[i];
                settings.busyTimeoutMilliseconds = 120000;
                Gateway gateway(settings, QStringLiteral("pharmacy%1").arg(i));
                gateway.setErrorSink([&](const QString& error) {
                    const QMutexLocker locker(&errorsLock);
                    errors.append(error);
                });
                gateway.open();
                const ActingMember& buyer = buyers[i];
                const OrderRequest request{
                    QStringLiteral("مخزن الامل"), QStringLiteral("2001"), drug, 8, 120, kEach};
                ready.arrive_and_wait();
                outcomes[i] = PlaceOrder(gateway, buyer, request, QDateTime::currentDateTime());
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        const auto placed = std::count(outcomes.begin(), outcomes.end(), OrderOutcome::Placed);
        const auto refused = std::count(outcomes.begin(), outcomes.end(), OrderOutcome::ShortStock);
        // Every order either went through or was refused for the stock, never for a failure.
        QCOMPARE(placed, 3);
        QCOMPARE(refused, kPharmacies - 3);
        QCOMPARE(
            db.value(QStringLiteral("SELECT SUM(quant) FROM duzozedobuy WHERE storeidm = '2001' "
                                    "AND drugname = ?"),
                     {drug})
                .toDouble(),
            1 + 3 * kEach);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")), QStringLiteral("4"));
    }
};

QTEST_GUILESS_MAIN(TestOrderConcurrency)
#include "test_order_concurrency.moc"
