#pragma once

// What the fulfilment benchmarks share: order lines written with plain bulk INSERTs
// (into a SQLite database of their own, or beside a bench marketplace's) and the
// comparison of opening a window against its floor.

#include "data/gateway.h"
#include "support/bench_report.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <vector>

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

// Rukna's side of a comparison that opens a window, with how much the resident memory
// grew while one opened (the largest growth of the runs).
struct OpeningComparison : Comparison {
    double addedMb = 0;
};

// Opening a window against its floor: both alternately, runs times each after one
// untimed warm-up of each, medians printed as the RESULT line. A window is timed from
// its construction until it is filled; the previous one is closed off the clock, before
// the memory peak is reset (glibc: the growth counts the new window only). The last window stays
// open in `window` for the caller.
template <typename Window>
OpeningComparison CompareOpening(const QString& scenario, const QString& backend, int runs,
                                 const std::function<void()>& floor,
                                 std::unique_ptr<Window>& window) {
    floor();
    window = std::make_unique<Window>();
    std::vector<double> floorTimes;
    std::vector<double> windowTimes;
    OpeningComparison result;
    for (int i = 0; i < runs; ++i) {
        floorTimes.push_back(ElapsedMs(floor));
        window.reset();
        malloc_trim(0); // what the floor and the closed window freed leaves the resident set
        ResetPeakMemory();
        const double residentMb = PeakMemoryMb();
        windowTimes.push_back(ElapsedMs([&window] { window = std::make_unique<Window>(); }));
        const double peakMb = PeakMemoryMb();
        result.peakMb = std::max(result.peakMb, peakMb);
        result.addedMb = std::max(result.addedMb, peakMb - residentMb);
    }
    result.floorMs = MedianOf(floorTimes);
    result.ruknaMs = MedianOf(windowTimes);
    PrintResult(scenario, backend, result.floorMs, result.ruknaMs, result.peakMb);
    return result;
}
