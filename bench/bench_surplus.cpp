// The surplus board of a member's governorate: opening the window (query, grid fill,
// padding and reservation colours) against the bare query reading the same rows as
// text, on the bench marketplace (RUKNA_BENCH_SCALE). Usage: bench_surplus [runs, default 5]
#include "data/gateway.h"
#include "session/current_account.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"
#include "surplus/form_rwakid_me.h"

#include <QApplication>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

const QString kBoardQuery = QStringLiteral(
    "SELECT drugname, expire, quant, diskout, price, storename, storeid, markaz, "
    "datee, chating FROM duzozedorawakid WHERE mohafaza = ? ORDER BY markaz, storename");

// The member the board is opened for, as the login would load it.
bool LogInBenchPharmacy() {
    auto query = SelectSql(
        QStringLiteral("SELECT storename, mohafaza, markaz FROM duzozedomydata WHERE storeid = ?"),
        {kBenchPharmacy});
    if (!query || !query->next())
        return false;
    CurrentAccount.blank();
    CurrentAccount.storeid = kBenchPharmacy;
    CurrentAccount.storename = query->value(0).toString();
    CurrentAccount.mohafaza = query->value(1).toString();
    CurrentAccount.markaz = query->value(2).toString();
    return true;
}

qint64 ReadBoardBare() {
    QSqlQuery query(DbConnection().database());
    query.setForwardOnly(true);
    query.prepare(kBoardQuery);
    query.addBindValue(CurrentAccount.mohafaza);
    query.exec();
    qint64 rows = 0;
    while (query.next()) {
        for (int c = 0; c < 10; ++c)
            query.value(c).toString();
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const QString& backend : BenchBackends()) {
        BenchMarketplace marketplace(backend);
        if (!marketplace.ready() || !LogInBenchPharmacy())
            return 1;
        std::printf("%s: %lld postings on the board of the bench pharmacy\n", qPrintable(backend),
                    static_cast<long long>(ReadBoardBare()));
        CompareScenario(
            QStringLiteral("surplus_board"), backend, runs, [] { ReadBoardBare(); },
            [] { SurplusBoard board; });
    }
    return 0;
}
