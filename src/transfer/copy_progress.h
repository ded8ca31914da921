#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

// The progress line of one table: rows done of the total, rows per second and the
// time left. On a terminal the line is rewritten in place; elsewhere (a log, a pipe)
// a new line is printed every few seconds, and the last one when the table is done.
class CopyProgress {
public:
    CopyProgress(std::FILE* out, QString label, qint64 total);
    void advance() {
        if ((++done_ & 1023) == 0)
            maybePrint();
    }
    void finish();

private:
    void maybePrint();
    void print(bool last);

    std::FILE* out_;
    QString label_;
    qint64 total_;
    qint64 done_ = 0;
    bool terminal_;
    QElapsedTimer clock_;
    qint64 printedAt_ = 0;
};

// A count with thousands separators: 1,234,567.
QString GroupedNumber(qint64 value);
