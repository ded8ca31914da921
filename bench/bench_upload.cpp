// A whole price list of 5,000 lines through the upload (read the file, 50 blocks, each
// one transaction of one delete and one insert), against the floor: the same rows
// inserted with one prepared statement in one transaction. On SQLite, and on
// PostgreSQL when RUKNA_TEST_PG_PORT names a server on 127.0.0.1 (user postgres).
// Usage: bench_upload [rounds, default 5]
#include "app/current_account.h"
#include "data/gateway.h"
#include "offers/price_list.h"
#include "offers/price_list_upload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = kPriceListCapacity;

QString WritePriceList(const QTemporaryDir& dir) {
    const QString path = dir.filePath(kPriceListFileName);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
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

void ClearOffers() {
    DbConnection().execute(QStringLiteral("DELETE FROM duzozedoopera"));
}

// The upload as the window does it: read the file, send every block.
int UploadAll(const QString& path) {
    const auto lineSlots = ReadPriceList(path);
    int written = 0;
    for (int block = 1; block <= kPriceListBlockCount; ++block)
        written += UploadPriceListBlock(
                       lineSlots->mid((block - 1) * kPriceListBlockSize + 1, kPriceListBlockSize))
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
    db.commit();
    return written;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work> double TimeMs(Work&& work, int expected) {
    QElapsedTimer timer;
    timer.start();
    const int written = work();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (written != expected)
        std::printf("  ! wrote %d rows, expected %d\n", written, expected);
    return ms;
}

void Run(const QString& backend, const ConnectionSettings& settings, const QString& path,
         int rounds, const QStringList& pragmas = {}) {
    auto gateway = std::make_unique<Gateway>(settings, QStringLiteral("bench_upload"));
    gateway->setErrorSink([](const QString& error) { std::printf("  ! %s\n", qPrintable(error)); });
    InstallGateway(std::move(gateway));
    if (!OpenConnection())
        return;
    for (const QString& pragma : pragmas)
        DbConnection().execute(pragma);
    const auto lineSlots = ReadPriceList(path);
    std::vector<PriceListOffer> offers;
    for (int n = 1; n <= kLines; ++n)
        offers.push_back(std::get<PriceListOffer>(ParsePriceListLine(lineSlots->at(n))));

    std::vector<double> floor, fresh, replace;
    for (int round = 0; round < rounds; ++round) {
        ClearOffers();
        floor.push_back(TimeMs([&] { return InsertFloor(offers); }, kLines));
        ClearOffers();
        fresh.push_back(TimeMs([&] { return UploadAll(path); }, kLines));
        // The daily case: the warehouse's previous list is there and gets replaced.
        replace.push_back(TimeMs([&] { return UploadAll(path); }, kLines));
    }
    const double floorMs = Median(floor);
    std::printf("%-10s floor (1 prepared INSERT x %d, 1 transaction): %8.1f ms\n",
                qPrintable(backend), kLines, floorMs);
    std::printf("%-10s upload into an empty table (50 blocks):          %8.1f ms  ratio %.2f\n",
                qPrintable(backend), Median(fresh), Median(fresh) / floorMs);
    std::printf("%-10s upload replacing the previous list (50 blocks):  %8.1f ms  ratio %.2f\n",
                qPrintable(backend), Median(replace), Median(replace) / floorMs);
    ClearOffers();
    InstallGateway(nullptr);
}

// A database of its own on the PostgreSQL server, dropped at the end.
class PostgresDatabase {
public:
    explicit PostgresDatabase(int port)
        : name_(QStringLiteral("rk_bench_upload_%1").arg(QCoreApplication::applicationPid())) {
        settings_.backend = Backend::Postgres;
        settings_.server = QStringLiteral("127.0.0.1");
        settings_.port = port;
        settings_.user = QStringLiteral("postgres");
        settings_.database = name_;
        ok_ = admin(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~PostgresDatabase() {
        if (ok_)
            admin(QStringLiteral("DROP DATABASE %1").arg(name_));
    }
    bool ok() const { return ok_; }
    const ConnectionSettings& settings() const { return settings_; }

private:
    bool admin(const QString& sql) {
        bool done = false;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
            db.setHostName(settings_.server);
            db.setPort(settings_.port);
            db.setUserName(settings_.user);
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery query(db);
                done = query.exec(sql);
                if (!done)
                    std::printf("  ! %s\n", qPrintable(query.lastError().text()));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
        return done;
    }

    QString name_;
    ConnectionSettings settings_;
    bool ok_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    CurrentAccount.storeid = QStringLiteral("1001234567");
    CurrentAccount.storename = QStringLiteral("مخزن النور للادوية");
    CurrentAccount.storetype = 2;
    CurrentAccount.mohafaza = QStringLiteral("القاهرة");
    CurrentAccount.markaz = QStringLiteral("مدينة نصر");

    QTemporaryDir dir;
    const QString path = WritePriceList(dir);
    std::printf("price list of %d lines, median of %d rounds\n", kLines, rounds);

    ConnectionSettings sqlite;
    sqlite.sqlitePath = dir.filePath(QStringLiteral("bench.sqlite"));
    Run(QStringLiteral("sqlite"), sqlite, path, rounds);
    // Each block is a durable commit of its own; with a write-ahead log that costs
    // little, which shows how much of the SQLite figure is the 50 commits.
    ConnectionSettings sqliteWal;
    sqliteWal.sqlitePath = dir.filePath(QStringLiteral("bench-wal.sqlite"));
    Run(QStringLiteral("sqlite-wal"), sqliteWal, path, rounds,
        {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")});

    bool hasPort = false;
    const int port = qEnvironmentVariableIntValue("RUKNA_TEST_PG_PORT", &hasPort);
    if (!hasPort) {
        std::printf("postgres  skipped: RUKNA_TEST_PG_PORT is not set\n");
        return 0;
    }
    PostgresDatabase postgres(port);
    if (postgres.ok())
        Run(QStringLiteral("postgres"), postgres.settings(), path, rounds);
    return 0;
}
