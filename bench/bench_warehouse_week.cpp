// The stock window's charts of a warehouse's recent orders: the order lines of each of
// the last 30 days and the ten most-ordered drugs, each one grouped query through its
// store function, against the bare statement reading the same rows as text. Measured for
// the busiest warehouse of the bench marketplace (RUKNA_BENCH_SCALE), seen from the day
// the marketplace was made. Target: each under 100 ms on the large marketplace.
// Scenarios warehouse_days, warehouse_top_drugs.
// Usage: bench_warehouse_week [runs, default 5]
#include "data/acting_member.h"
#include "data/dialect.h"
#include "data/gateway.h"
#include "offers/warehouse_week.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"
#include "util/clock.h"

#include <QApplication>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The statement text both paths run; the store's own text is kept in step by hand.
const QString kRecentLines =
    QStringLiteral(" FROM duzozedobuy WHERE storeidm = ? AND datee >= ? AND datee <= ? ");

qint64 ReadRows(const QString& sql, const QVariantList& values) {
    QSqlQuery query(DbConnection().database());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.exec();
    qint64 rows = 0;
    while (query.next()) {
        query.value(0).toString();
        query.value(1).toString();
        ++rows;
    }
    return rows;
}

// The warehouse with the most order lines.
QString BusiestWarehouse() {
    const Dialect& dialect = DbConnection().dialect();
    auto query = SelectSql(QStringLiteral("SELECT ") + dialect.topPrefix(1) +
                           QStringLiteral("storeidm, COUNT(*) FROM duzozedobuy GROUP BY storeidm "
                                          "ORDER BY COUNT(*) DESC") +
                           dialect.limitSuffix(1));
    return query && query->next() ? query->value(0).toString() : QString();
}

bool BenchWarehouseWeek(const QString& backend, int runs) {
    BenchMarketplace market(backend);
    if (!market.ready())
        return false;
    const ActingMember warehouse{BusiestWarehouse(), {}, {}, {}, 2};
    if (warehouse.number.isEmpty())
        return false;
    const QDate today = MarketplaceOptions{}.today;
    const QVariantList range{warehouse.number,
                             DateStamp(QDateTime(today.addDays(-(kRecentDays - 1)), QTime())),
                             DateStamp(QDateTime(today, QTime()))};
    const Dialect& dialect = DbConnection().dialect();
    const QString daysSql =
        QStringLiteral("SELECT datee, COUNT(*)") + kRecentLines + QStringLiteral("GROUP BY datee");
    const QString drugsSql =
        QStringLiteral("SELECT ") + dialect.topPrefix(kTopDrugs) +
        QStringLiteral("drugname, SUM(quant)") + kRecentLines +
        QStringLiteral("GROUP BY drugname ORDER BY SUM(quant) DESC, drugname") +
        dialect.limitSuffix(kTopDrugs);

    const auto days = OrdersPerDay(DbConnection(), warehouse, today);
    const auto drugs = TopOrderedDrugs(DbConnection(), warehouse, today);
    if (!days || !drugs)
        return false;
    int lines = 0;
    for (const DayOrders& day : *days)
        lines += day.lines;
    std::printf("%s: warehouse %s, %d lines in %d days, %zu top drugs\n", qPrintable(backend),
                qPrintable(warehouse.number), lines, kRecentDays, drugs->size());

    CompareScenario(
        QStringLiteral("warehouse_days"), backend, runs, [&] { ReadRows(daysSql, range); },
        [&] { OrdersPerDay(DbConnection(), warehouse, today); });
    CompareScenario(
        QStringLiteral("warehouse_top_drugs"), backend, runs, [&] { ReadRows(drugsSql, range); },
        [&] { TopOrderedDrugs(DbConnection(), warehouse, today); });
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool ok = true;
    for (const QString& backend : BenchBackends())
        ok = BenchWarehouseWeek(backend, runs) && ok;
    return ok ? 0 : 1;
}
