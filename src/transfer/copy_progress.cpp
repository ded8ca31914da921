/*
 * Prints one progress line per table. advance calls maybePrint once every 1024 rows, and
 * maybePrint prints only when 250 ms on a terminal, or 2 s elsewhere, have passed since the last
 * line. finish prints the closing line with the total time.
 */
#include "transfer/copy_progress.h"

#include <QLocale>
#include <unistd.h>

QString GroupedNumber(qint64 value) {
    // The English locale fixes the separator as a comma, whatever the system locale.
    return QLocale(QLocale::English).toString(value);
}

CopyProgress::CopyProgress(std::FILE* out, QString label, qint64 total)
    : out_(out), label_(std::move(label)), total_(total), terminal_(isatty(fileno(out)) != 0) {
    clock_.start();
    print(false);
}

void CopyProgress::maybePrint() {
    const qint64 now = clock_.elapsed();
    if (now - printedAt_ >= (terminal_ ? 250 : 2000)) {
        printedAt_ = now;
        print(false);
    }
}

void CopyProgress::finish() {
    print(true);
}

void CopyProgress::print(bool last) {
    // Elapsed time is at least 1 ms, so the rate never divides by zero. For example, 5,000 rows
    // done after 2,000 ms of a 10,000-row table give 2,500 rows/s and 2 s left.
    const double seconds = static_cast<double>(std::max<qint64>(clock_.elapsed(), 1)) / 1000.0;
    const auto rate = static_cast<qint64>(static_cast<double>(done_) / seconds);
    QString left = QStringLiteral("-");
    if (last)
        left = QStringLiteral("done in %1 s").arg(seconds, 0, 'f', 1);
    else if (rate > 0)
        left = QStringLiteral("%1 s left").arg(std::max<qint64>(total_ - done_, 0) / rate);
    const QString line = QStringLiteral("%1 %2 / %3 rows  %4 rows/s  %5")
                             .arg(label_, -24)
                             .arg(GroupedNumber(done_), 11)
                             .arg(GroupedNumber(total_), -11)
                             .arg(GroupedNumber(rate), 9)
                             .arg(left);
    // The carriage return rewrites the line in place, padded to 90 characters so that a shorter
    // line covers a longer one.
    if (terminal_)
        std::fprintf(out_, "\r%-90s%s", line.toUtf8().constData(), last ? "\n" : "");
    else
        std::fprintf(out_, "%s\n", line.toUtf8().constData());
    std::fflush(out_);
}
