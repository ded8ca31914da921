// The operator's list of every order line: the time until the grid is filled against
// the bare query reading the same rows as text, and the memory the filled grid takes
// against the size of its cell texts. Usage: bench_all_orders [lines, default 2000000]
#include "fulfilment/form_all_orders.h"
#include "fulfilment_bench_data.h"
#include "util/flex_grid.h"

#include <QApplication>
#include <algorithm>

int main(int argc, char* argv[]) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    constexpr int kPharmacies = 20000;
    constexpr int kWarehouses = 2000;
    constexpr int kRounds = 3;

    BenchDatabase database;
    bool written = false;
    const Duration writing = Measure([&] {
        written = AddOrderLines(lines, kPharmacies,
                                [](qint64 i) { return static_cast<int>(i % kWarehouses); });
    });
    if (!written)
        return 1;
    std::printf("%lld order lines written in %.1f s (plain bulk INSERTs)\n",
                static_cast<long long>(lines), writing.wall);

    qint64 textChars = 0;
    const auto bareQuery = [&textChars] {
        QSqlQuery query(DbConnection().database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral(
            "SELECT drugname, diskout, quant ,storecut ,datee ,okmagzan,storeid  FROM  "
            "duzozedobuy  ORDER BY storecut"));
        textChars = 0;
        while (query.next()) {
            for (int c = 0; c < 7; ++c)
                textChars += query.value(c).toString().size();
        }
    };
    bareQuery(); // the database file into the page cache

    Duration bare;
    Duration fill;
    double peakBefore = 0;
    double peakAfter = 0;
    int rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        bare.keepBest(Measure(bareQuery));
        if (round == 0)
            peakBefore = PeakMemoryBytes();
        std::unique_ptr<FormAllOrders> form;
        fill.keepBest(Measure([&form] { form = std::make_unique<FormAllOrders>(); }));
        if (round == 0) {
            peakAfter = PeakMemoryBytes();
            rows = form->findChild<FlexGrid*>(QStringLiteral("XXX"))->Rows();
        }
    }

    const double textBytes = static_cast<double>(textChars) * 2; // UTF-16, as the grid keeps them
    const double ratio = std::max(fill.wall / bare.wall, fill.cpu / bare.cpu);
    const double memoryRatio = (peakAfter - peakBefore) / textBytes;
    std::printf("grid of %d rows filled, against the bare query reading the same rows as text "
                "(best of %d):\n",
                rows, kRounds);
    PrintComparison("all orders", fill, bare);
    std::printf("target at most 1.5x: %s\n", ratio <= 1.5 ? "met" : "MISSED");
    std::printf("cell texts %.0f MB; peak memory %.0f MB before the fill, %.0f MB after\n",
                textBytes / 1e6, peakBefore / 1e6, peakAfter / 1e6);
    std::printf("memory the fill added / cell texts: %.2fx (target at most 3x) %s\n", memoryRatio,
                memoryRatio <= 3 ? "met" : "MISSED");
    return ratio <= 1.5 && memoryRatio <= 3 ? 0 : 2;
}
