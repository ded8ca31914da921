// Opening a large price list: the upload window reads the first 5,000 lines of the file
// and no further, so the time and memory do not grow with the file. A file of the given
// size (default 400 MB) of price-list lines is written once; the floor is reading its
// first 5,000 lines with QFile::readLine and nothing else, Rukna's path is ReadPriceList.
// Usage: bench_price_list_read [megabytes, default 400] [runs, default 5]
#include "offers/price_list.h"
#include "support/bench_report.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

bool WriteLargePriceList(const QString& path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (int i = 1; block.size() < 1024 * 1024; ++i)
        block += QStringLiteral("صنف تجريبي رقم %1 اقراص;%2;%3;%4\r\n")
                     .arg(i)
                     .arg(5 + i % 200)
                     .arg(i % 25)
                     .arg(10 + i % 90)
                     .toUtf8();
    for (qint64 written = 0; written < megabytes; ++written) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 400;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(kPriceListFileName);
    if (!dir.isValid() || !WriteLargePriceList(path, megabytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %lld MB\n", static_cast<long long>(QFile(path).size() >> 20));
    int lines = 0;
    const Comparison figures = CompareScenario(
        QStringLiteral("price_list_open"), QStringLiteral("none"), runs,
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            for (lines = 0; lines < kPriceListCapacity && !file.atEnd(); ++lines)
                file.readLine();
        },
        [&] {
            const auto priceList = ReadPriceList(path);
            lines = priceList && priceList->linesLeftOut ? kPriceListCapacity : 0;
        });
    std::printf("lines read: %d, floor %.1f ms, rukna %.1f ms, peak %.1f MB\n", lines,
                figures.floorMs, figures.ruknaMs, figures.peakMb);
    return lines == kPriceListCapacity ? 0 : 1;
}
