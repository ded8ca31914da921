// A whole price list of 5,000 lines through the upload of the bench warehouse on the
// bench marketplace (read the file, all 50 blocks, each one transaction replacing the
// warehouse's rows of its drugs), on every bench backend, against the floor: the same
// rows inserted with one prepared INSERT in one transaction. Scenarios: upload_fresh (the
// warehouse has no offers yet) and upload_replace (the daily case: its previous list is
// there and gets replaced); both against the same floor, each round taking one of each.
// Usage: bench_upload [rounds, default 5]
#include "data/gateway.h"
#include "offers/price_list.h"
#include "offers/price_list_upload.h"
#include "session/current_account.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kLines = kPriceListCapacity;

QString WritePriceList(const QTemporaryDir& dir) {
    const QString path = dir.filePath(kPriceListFileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (int i = 1; i <= kLines; ++i) {
        file.write(QStringLiteral("صنف تجريبي رقم %1 اقراص;%2;%3;%4\r\n")
                       .arg(i)
                       .arg(5 + i % 200 + 0.25)
                       .arg(i % 25)
                       .arg(10 + i % 90)
                       .toUtf8());
    }
    return path;
}

// The bench warehouse, as the login would load it.
bool LogInBenchWarehouse() {
    auto query = SelectSql(
        QStringLiteral("SELECT storename, mohafaza, markaz FROM duzozedomydata WHERE storeid = ?"),
        {kBenchWarehouse});
    if (!query || !query->next())
        return false;
    CurrentAccount.blank();
    CurrentAccount.storeid = kBenchWarehouse;
    CurrentAccount.storetype = 2;
    CurrentAccount.storename = query->value(0).toString();
    CurrentAccount.mohafaza = query->value(1).toString();
    CurrentAccount.markaz = query->value(2).toString();
    return true;
}

bool ClearWarehouseOffers() {
    return ExecuteSql(QStringLiteral("DELETE FROM duzozedoopera WHERE storeid = ?"),
                      {kBenchWarehouse});
}

// The upload as the window does it: read the file, send every block.
int UploadAll(const QString& path) {
    const auto priceList = ReadPriceList(path);
    if (!priceList)
        return 0;
    int written = 0;
    for (int block = 1; block <= kPriceListBlockCount; ++block)
        written +=
            UploadPriceListBlock(priceList->lineSlots.mid((block - 1) * kPriceListBlockSize + 1,
                                                          kPriceListBlockSize))
                .written;
    return written;
}

// The floor: the same rows, one prepared INSERT, one transaction.
int InsertFloor(const std::vector<PriceListOffer>& offers) {
    QSqlDatabase db = DbConnection().database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO duzozedoopera (drugname,price,diskout,quant,mohafaza,"
                       "markaz,storeid,storename) VALUES (?,?,?,?,?,?,?,?)"));
    const QString storename = CurrentAccount.storename.text().trimmed();
    int written = 0;
    for (const PriceListOffer& offer : offers) {
        insert.bindValue(0, offer.name);
        insert.bindValue(1, offer.price);
        insert.bindValue(2, offer.discount);
        insert.bindValue(3, offer.quantity);
        insert.bindValue(4, CurrentAccount.mohafaza);
        insert.bindValue(5, CurrentAccount.markaz);
        insert.bindValue(6, CurrentAccount.storeid);
        insert.bindValue(7, storename);
        written += insert.exec() ? 1 : 0;
    }
    return db.commit() ? written : 0;
}

bool BenchUpload(const QString& backend, const QString& path, int rounds) {
    BenchMarketplace market(backend);
    if (!market.ready() || !LogInBenchWarehouse())
        return false;
    const auto priceList = ReadPriceList(path);
    if (!priceList)
        return false;
    std::vector<PriceListOffer> offers;
    for (int n = 1; n <= kLines; ++n)
        offers.push_back(std::get<PriceListOffer>(ParsePriceListLine(priceList->lineSlots.at(n))));

    bool complete = true;
    // Times the work and checks that it wrote every line.
    const auto timed = [&complete](const std::function<int()>& work) {
        int written = 0;
        const double ms = ElapsedMs([&] { written = work(); });
        if (written != kLines) {
            std::printf("  ! wrote %d rows, expected %d\n", written, kLines);
            complete = false;
        }
        return ms;
    };
    std::vector<double> floor, fresh, replace;
    double peakFresh = 0;
    double peakReplace = 0;
    for (int round = 0; round < rounds; ++round) {
        complete = ClearWarehouseOffers() && complete;
        floor.push_back(timed([&] { return InsertFloor(offers); }));
        complete = ClearWarehouseOffers() && complete;
        ResetPeakMemory();
        fresh.push_back(timed([&] { return UploadAll(path); }));
        peakFresh = std::max(peakFresh, PeakMemoryMb());
        ResetPeakMemory();
        replace.push_back(timed([&] { return UploadAll(path); }));
        peakReplace = std::max(peakReplace, PeakMemoryMb());
    }
    PrintResult(QStringLiteral("upload_fresh"), backend, MedianOf(floor), MedianOf(fresh),
                peakFresh);
    PrintResult(QStringLiteral("upload_replace"), backend, MedianOf(floor), MedianOf(replace),
                peakReplace);
    std::printf("%s: %d lines, median of %d rounds: floor %.1f ms, into no offers %.1f ms "
                "(%.2fx), replacing the previous list %.1f ms (%.2fx)\n",
                qPrintable(backend), kLines, rounds, MedianOf(floor), MedianOf(fresh),
                MedianOf(fresh) / MedianOf(floor), MedianOf(replace),
                MedianOf(replace) / MedianOf(floor));
    return complete;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString path = WritePriceList(dir);
    if (path.isEmpty())
        return 1;
    bool ok = true;
    for (const QString& backend : BenchBackends())
        ok = BenchUpload(backend, path, rounds) && ok;
    return ok ? 0 : 1;
}
