#pragma once

// What the fulfilment benchmarks share: a SQLite marketplace of order lines written
// with plain bulk INSERTs, a clock and the process's peak memory.

#include "data/gateway.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <sys/resource.h>

// The screens are built without a display unless one is named.
inline void UseOffscreenPlatformUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A fresh SQLite database in a temporary folder, the program's connection while it lives.
class BenchDatabase {
public:
    BenchDatabase() {
        ConnectionSettings settings;
        settings.sqlitePath = folder_.filePath(QStringLiteral("bench.sqlite"));
        InstallGateway(std::make_unique<Gateway>(settings));
        DbConnection().setErrorSink([](const QString& error) {
            std::fprintf(stderr, "database error: %s\n", qPrintable(error));
        });
        DbConnection().open();
    }
    ~BenchDatabase() { InstallGateway(nullptr); }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

private:
    QTemporaryDir folder_;
};

inline QString BenchPharmacy(int index) {
    return QString::number(1100000000 + index);
}
inline QString BenchWarehouse(int index) {
    return QString::number(1500000000 + index);
}

// Order lines as a busy marketplace holds them: drug names with their strength and
// form, pharmacy names, dates, a few executed marks and prepared batches.
// warehouseOf(i) names the warehouse of line i.
inline bool AddOrderLines(qint64 count, int pharmacies,
                          const std::function<int(qint64)>& warehouseOf) {
    static const QStringList kDrugs{QStringLiteral("بانادول اكسترا"), QStringLiteral("كونجستال"),
                                    QStringLiteral("اوجمنتين"),       QStringLiteral("فلاجيل"),
                                    QStringLiteral("بروفين"),         QStringLiteral("كتافلام"),
                                    QStringLiteral("ابيمول"),         QStringLiteral("نيكسيوم"),
                                    QStringLiteral("PANADOL COLD"),   QStringLiteral("ZITHROMAX"),
                                    QStringLiteral("CONCOR"),         QStringLiteral("GLUCOPHAGE")};
    static const QStringList kForms{QStringLiteral(" 500 مجم 24 قرص"),
                                    QStringLiteral(" 1 جم 14 قرص"), QStringLiteral(" شراب 120 مل"),
                                    QStringLiteral(" 20 كبسولة")};
    static const QStringList kPharmacies{
        QStringLiteral("صيدلية النور"), QStringLiteral("صيدلية الشفاء"),
        QStringLiteral("صيدلية د. احمد"), QStringLiteral("صيدلية الحياة")};
    constexpr int kRowsPerStatement = 100;
    constexpr int kColumns = 12;
    QSqlDatabase db = DbConnection().database();
    const auto prepare = [&db](QSqlQuery& insert, int rows) {
        QStringList placeholders;
        for (int i = 0; i < rows; ++i)
            placeholders.append(QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)"));
        return insert.prepare(
            QStringLiteral(
                "INSERT INTO duzozedobuy (drugname, diskout, quant, price, storecut, datee, "
                "okmagzan, storeid, storeidm, storegomla, oknumber, dateelong) VALUES ") +
            placeholders.join(QLatin1Char(',')));
    };
    QSqlQuery insert(db);
    if (!prepare(insert, kRowsPerStatement))
        return false;
    std::mt19937 random(20240315);
    db.transaction();
    QVariantList values;
    for (qint64 i = 0; i < count; ++i) {
        const int pharmacy = static_cast<int>(random() % pharmacies);
        const int day = static_cast<int>(random() % 28) + 1;
        const QString date = QStringLiteral("2403%1").arg(day, 2, 10, QLatin1Char('0'));
        const bool prepared = random() % 3 == 0;
        values << kDrugs[random() % kDrugs.size()] + kForms[random() % kForms.size()]
               << static_cast<int>(random() % 40) * 0.5 << static_cast<int>(random() % 20 + 1)
               << static_cast<int>(random() % 4000) * 0.25
               << kPharmacies[pharmacy % kPharmacies.size()] + QLatin1Char(' ') +
                      QString::number(pharmacy)
               << date << (random() % 5 == 0 ? QStringLiteral("ok") : QStringLiteral(""))
               << BenchPharmacy(pharmacy) << BenchWarehouse(warehouseOf(i))
               << QStringLiteral("مخزن")
               << (prepared ? date + QStringLiteral("103000") : QStringLiteral("0"))
               << date + QStringLiteral("101010");
        const int rows = static_cast<int>(values.size() / kColumns);
        if (rows == kRowsPerStatement || i + 1 == count) {
            if (rows < kRowsPerStatement && !prepare(insert, rows))
                return false;
            for (const QVariant& value : values)
                insert.addBindValue(value);
            if (!insert.exec())
                return false;
            values.clear();
        }
    }
    return db.commit();
}

// How long some work took: on the wall clock, and in processor time of this thread,
// which other work on a shared machine disturbs far less.
struct Duration {
    double wall = 1e9;
    double cpu = 1e9;
    // Keeps the shorter of each: the best of several rounds.
    void keepBest(const Duration& other) {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline Duration Measure(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ThreadSeconds();
    work();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e9, ThreadSeconds() - cpuStart};
}

// "screen 1.20 s / bare 1.00 s = 1.20x" for the wall clock and the processor time.
inline void PrintComparison(const char* what, const Duration& screen, const Duration& bare) {
    std::printf("%-36s wall %.3f s / %.3f s = %.2fx   cpu %.3f s / %.3f s = %.2fx\n", what,
                screen.wall, bare.wall, screen.wall / bare.wall, screen.cpu, bare.cpu,
                screen.cpu / bare.cpu);
}

// The most memory the process has held so far, in bytes.
inline double PeakMemoryBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}
