// A warehouse's incoming orders with 20,000 lines, on every bench backend: opening the
// window (all its lines), the pharmacies with new orders and the batches in preparation,
// each against its floor, the bare statement reading the same rows with every value
// turned into text. The bench marketplace's warehouses hold far fewer lines, so a
// warehouse of its own gets 20,000 lines from up to 20,000 pharmacies (plain bulk
// INSERTs) beside the marketplace's order lines. Target: the whole path (the three
// together) at most 1.3x the bare statements.
// Scenarios incoming_open, incoming_new_orders, incoming_batches.
// Usage: bench_incoming [lines of the warehouse, default 20000] [runs, default 5]
#include "fulfilment/form_my_order_in.h"
#include "fulfilment_bench_data.h"
#include "session/current_account.h"
#include "support/bench_marketplace.h"
#include "util/clickable_label.h"

#include <QApplication>
#include <cstdlib>
#include <optional>

namespace {

qint64 ReadAll(const QString& sql, const QVariantList& values) {
    QSqlQuery query(DbConnection().database());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return -1;
    qint64 rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c).toString();
        ++rows;
    }
    return rows;
}

qint64 CountLines(const QString& warehouse) {
    auto query = SelectSql(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE storeidm = ?"),
                           {warehouse});
    return query && query->next() ? query->value(0).toLongLong() : -1;
}

// Gives the lines to the first bench warehouse number that has none in the marketplace;
// its number, or nothing when a statement failed.
std::optional<QString> AddWarehouseWithLines(qint64 lines) {
    int index = 0;
    for (qint64 count; (count = CountLines(BenchWarehouse(index))) != 0; ++index) {
        if (count < 0)
            return std::nullopt;
    }
    if (!AddOrderLines(lines, 20000, [index](qint64) { return index; }))
        return std::nullopt;
    return BenchWarehouse(index);
}

bool BenchIncoming(const QString& backend, qint64 lines, int runs) {
    BenchMarketplace market(backend);
    if (!market.ready())
        return false;
    const auto warehouse = AddWarehouseWithLines(lines);
    if (!warehouse) {
        std::printf("%s: the warehouse's order lines could not be written\n", qPrintable(backend));
        return false;
    }
    CurrentAccount.blank();
    CurrentAccount.storeid = *warehouse;
    CurrentAccount.storetype = 2;
    std::printf("%s: warehouse %s with %lld order lines\n", qPrintable(backend),
                qPrintable(*warehouse), static_cast<long long>(CountLines(*warehouse)));

    // The statements the window sends, read bare.
    const Dialect& dialect = DbConnection().dialect();
    const QString state = dialect.length(QStringLiteral("COALESCE(oknumber, '0')"));
    const auto pharmacies = [&warehouse](const QString& number, const QString& condition,
                                         const QString& groups) {
        return ReadAll(
            QStringLiteral(
                "SELECT g.storeid, g.oknumber, g.total,"
                " (SELECT MAX(a.storename) FROM duzozedomydata a WHERE a.storeid = g.storeid),"
                " (SELECT MAX(a.storeadress) FROM duzozedomydata a WHERE a.storeid = g.storeid)"
                " FROM (SELECT storeid, %1 AS oknumber,"
                " SUM(CAST(quant AS DOUBLE PRECISION) * price * (100 - diskout) * 0.01) AS total"
                " FROM duzozedobuy WHERE storeidm = ? AND %2 GROUP BY storeid%3) g"
                " ORDER BY g.oknumber, g.storeid")
                .arg(number, condition, groups),
            {*warehouse});
    };
    qint64 rows[3] = {};
    const auto bareOpen = [&] {
        rows[0] = ReadAll(QStringLiteral("SELECT drugname, diskout, quant, storecut, datee, "
                                         "okmagzan, storeid FROM duzozedobuy WHERE storeidm = ? "
                                         "ORDER BY storecut"),
                          {*warehouse});
    };
    const auto bareNew = [&] {
        rows[1] = pharmacies(QStringLiteral("''"), state + QStringLiteral(" < 2"), QString());
    };
    const auto bareBatches = [&] {
        rows[2] = pharmacies(QStringLiteral("oknumber"), state + QStringLiteral(" > 2"),
                             QStringLiteral(", oknumber"));
    };

    std::unique_ptr<IncomingOrders> form;
    const Comparison open =
        CompareOpening(QStringLiteral("incoming_open"), backend, runs, bareOpen, form);
    auto* newOrders = form->findChild<ClickableLabel*>(QStringLiteral("Label3"));
    auto* batches = form->findChild<ClickableLabel*>(QStringLiteral("Label2"));
    const Comparison listNew = CompareScenario(QStringLiteral("incoming_new_orders"), backend, runs,
                                               bareNew, [newOrders] { emit newOrders->clicked(); });
    const Comparison listBatches =
        CompareScenario(QStringLiteral("incoming_batches"), backend, runs, bareBatches,
                        [batches] { emit batches->clicked(); });

    const double floorMs = open.floorMs + listNew.floorMs + listBatches.floorMs;
    const double ruknaMs = open.ruknaMs + listNew.ruknaMs + listBatches.ruknaMs;
    std::printf("  rows: %lld lines, %lld pharmacies with new orders, %lld batches\n",
                static_cast<long long>(rows[0]), static_cast<long long>(rows[1]),
                static_cast<long long>(rows[2]));
    std::printf("  whole path %.1f ms / bare statements %.1f ms = %.2fx (target at most 1.3x) %s\n",
                ruknaMs, floorMs, ruknaMs / floorMs, ruknaMs <= 1.3 * floorMs ? "met" : "MISSED");
    return rows[0] > 0 && rows[1] > 0 && rows[2] > 0;
}

} // namespace

int main(int argc, char* argv[]) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    bool ok = true;
    for (const QString& backend : BenchBackends())
        ok = BenchIncoming(backend, lines, runs) && ok;
    return ok ? 0 : 1;
}
