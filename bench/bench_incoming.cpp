// A warehouse's incoming orders: opening the window (all its lines), the pharmacies
// with new orders and the batches in preparation, against the bare queries reading
// the same rows. Usage: bench_incoming [lines of the warehouse, default 20000]
#include "app/current_account.h"
#include "fulfilment/form_my_order_in.h"
#include "fulfilment_bench_data.h"
#include "util/clickable_label.h"

#include <QApplication>
#include <algorithm>

namespace {

qint64 ReadAll(const QString& sql, const QVariantList& values) {
    QSqlQuery query(DbConnection().database());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.exec();
    qint64 chars = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            chars += query.value(c).toString().size();
    }
    return chars;
}

} // namespace

int main(int argc, char* argv[]) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    const qint64 perWarehouse = argc > 1 ? QByteArray(argv[1]).toLongLong() : 20000;
    constexpr int kWarehouses = 10;
    constexpr int kPharmacies = 20000;
    constexpr int kRounds = 5;

    BenchDatabase database;
    if (!AddOrderLines(perWarehouse * kWarehouses, kPharmacies,
                       [](qint64 i) { return static_cast<int>(i % kWarehouses); }))
        return 1;
    const QString warehouse = BenchWarehouse(3);
    CurrentAccount.storeid = warehouse;
    CurrentAccount.storetype = 2;
    std::printf("%lld order lines, %lld of them to the warehouse (plain bulk INSERTs)\n",
                static_cast<long long>(perWarehouse * kWarehouses),
                static_cast<long long>(perWarehouse));

    // The statements the screen sends, read bare.
    const QString unprepared = QStringLiteral("LENGTH(COALESCE(oknumber, '0')) < 2");
    const QString prepared = QStringLiteral("LENGTH(COALESCE(oknumber, '0')) > 2");
    const auto pharmacies = [&warehouse](const QString& number, const QString& state,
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
                .arg(number, state, groups),
            {warehouse});
    };
    const auto bareOpen = [&warehouse] {
        ReadAll(QStringLiteral(
                    "SELECT drugname, diskout, quant, storecut, datee, okmagzan, storeid FROM "
                    "duzozedobuy WHERE storeidm = ? ORDER BY storecut"),
                {warehouse});
    };
    const auto bareNew = [&] { pharmacies(QStringLiteral("''"), unprepared, QString()); };
    const auto bareBatches = [&] {
        pharmacies(QStringLiteral("oknumber"), prepared, QStringLiteral(", oknumber"));
    };
    bareOpen();

    Duration bare[3];
    Duration screen[3];
    for (int round = 0; round < kRounds; ++round) {
        bare[0].keepBest(Measure(bareOpen));
        bare[1].keepBest(Measure(bareNew));
        bare[2].keepBest(Measure(bareBatches));
        std::unique_ptr<FormMyOrderIn> form;
        screen[0].keepBest(Measure([&form] { form = std::make_unique<FormMyOrderIn>(); }));
        auto* newOrders = form->findChild<ClickableLabel*>(QStringLiteral("Label3"));
        auto* batches = form->findChild<ClickableLabel*>(QStringLiteral("Label2"));
        screen[1].keepBest(Measure([newOrders] { emit newOrders->clicked(); }));
        screen[2].keepBest(Measure([batches] { emit batches->clicked(); }));
    }
    std::printf("screen against the bare queries reading the same rows (best of %d):\n", kRounds);
    const char* names[3] = {"opening (the warehouse's lines)", "pharmacies with new orders",
                            "batches in preparation"};
    Duration bareTotal{0, 0};
    Duration screenTotal{0, 0};
    for (int i = 0; i < 3; ++i) {
        PrintComparison(names[i], screen[i], bare[i]);
        bareTotal.wall += bare[i].wall;
        bareTotal.cpu += bare[i].cpu;
        screenTotal.wall += screen[i].wall;
        screenTotal.cpu += screen[i].cpu;
    }
    PrintComparison("whole path", screenTotal, bareTotal);
    const double ratio =
        std::max(screenTotal.wall / bareTotal.wall, screenTotal.cpu / bareTotal.cpu);
    std::printf("target at most 1.3x: %s\n", ratio <= 1.3 ? "met" : "MISSED");
    return ratio <= 1.3 ? 0 : 2;
}
