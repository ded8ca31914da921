// What an open incoming-orders window costs the server while it waits for new orders where
// the server announces nothing (SQLite, SQL Server, a pooler in transaction mode): one poll
// every OrderWatch::kPollMilliseconds. SQLite, a warehouse with 20,000 lines among the
// lines of ten such warehouses; the watch's poll (a new watch takes its first fingerprint
// at once) against the bare statement, and the share of one core that a hundred open
// windows take. Scenario order_poll.
// Usage: bench_order_poll [lines of each warehouse, default 20000] [runs, default 50]
#include "fulfilment/order_watch.h"
#include "fulfilment_bench_data.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char* argv[]) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    constexpr int kWarehouses = 10;
    BenchDatabase database;
    if (!AddOrderLines(lines * kWarehouses, 20000,
                       [](qint64 line) { return static_cast<int>(line % kWarehouses); }))
        return 1;
    const ActingMember warehouse{BenchWarehouse(3), {}, {}, {}, 2};
    const Comparison poll = CompareScenario(
        QStringLiteral("order_poll"), QStringLiteral("sqlite"), runs,
        [&warehouse] {
            QSqlQuery query(DbConnection().database());
            query.prepare(QStringLiteral("SELECT COUNT(*), MAX(dateelong), MAX(oknumber) FROM "
                                         "duzozedobuy WHERE storeidm = ?"));
            query.addBindValue(warehouse.number);
            if (query.exec() && query.next())
                query.value(0).toString();
        },
        [&warehouse] { OrderWatch watch(warehouse); });
    constexpr int kWindows = 100;
    const double share =
        poll.ruknaMs * kWindows / static_cast<double>(OrderWatch::kPollMilliseconds);
    std::printf("  %lld lines of the warehouse: one poll %.2f ms (bare statement %.2f ms); %d open "
                "windows polling every %d s take %.1f%% of one core\n",
                static_cast<long long>(lines), poll.ruknaMs, poll.floorMs, kWindows,
                OrderWatch::kPollMilliseconds / 1000, share * 100);
    return 0;
}
