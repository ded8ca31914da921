// The operator's list of every order line of the bench marketplace (2,000,000 lines at
// the large scale), on every bench backend: the time until the grid is filled against
// the floor, the bare query reading the same rows with every value turned into text;
// and the memory the filled grid takes against the size of its cell texts.
// Targets: at most 1.5x the bare query; the fill adds at most 3x its cell texts.
// Scenario all_orders. Usage: bench_all_orders [runs, default 3]
#include "fulfilment/form_all_orders.h"
#include "fulfilment_bench_data.h"
#include "support/bench_marketplace.h"
#include "util/flex_grid.h"

#include <QApplication>
#include <cstdlib>

namespace {

// The floor; gives the characters of the cell texts.
qint64 ReadAllOrdersBare() {
    QSqlQuery query(DbConnection().database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT drugname, diskout, quant ,storecut ,datee ,okmagzan,storeid  FROM  "
            "duzozedobuy  ORDER BY storecut")))
        return -1;
    qint64 chars = 0;
    while (query.next()) {
        for (int c = 0; c < 7; ++c)
            chars += query.value(c).toString().size();
    }
    return chars;
}

bool BenchAllOrders(const QString& backend, int runs) {
    BenchMarketplace market(backend);
    if (!market.ready())
        return false;
    qint64 textChars = 0;
    std::unique_ptr<AllOrdersList> form;
    const OpeningComparison result = CompareOpening(
        QStringLiteral("all_orders"), backend, runs,
        [&textChars] { textChars = ReadAllOrdersBare(); }, form);
    if (textChars < 0)
        return false;
    const int rows = form->findChild<FlexGrid*>(QStringLiteral("XXX"))->Rows();
    const double textMb = static_cast<double>(textChars) * 2 / (1024 * 1024); // UTF-16, as kept
    const double ratio = result.ruknaMs / result.floorMs;
    const double memoryRatio = result.addedMb / textMb;
    std::printf("%s: grid of %d rows (header and 29 empty rows included), median of %d runs\n",
                qPrintable(backend), rows, runs);
    std::printf("  fill %.0f ms / bare query %.0f ms = %.2fx (target at most 1.5x) %s\n",
                result.ruknaMs, result.floorMs, ratio, ratio <= 1.5 ? "met" : "MISSED");
    std::printf("  memory the fill added %.0f MB / cell texts %.0f MB = %.2fx (target at most 3x) "
                "%s\n",
                result.addedMb, textMb, memoryRatio, memoryRatio <= 3 ? "met" : "MISSED");
    return rows > 30;
}

} // namespace

int main(int argc, char* argv[]) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    bool ok = true;
    for (const QString& backend : BenchBackends())
        ok = BenchAllOrders(backend, runs) && ok;
    return ok ? 0 : 1;
}
