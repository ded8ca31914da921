/*
 * Timing and memory helpers for benchmarks. CompareScenario times two callables alternately with
 * ElapsedMs and reduces each series with MedianOf. It tracks peak memory with ResetPeakMemory and
 * PeakMemoryMb, and reports through PrintResult as one RESULT line.
 */
#include "support/bench_report.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

void PrintResult(const QString& scenario, const QString& backend, double floorMs, double ruknaMs,
                 double peakMb) {
    std::printf("RESULT %s %s %.3f %.3f %.1f\n", qPrintable(scenario), qPrintable(backend), floorMs,
                ruknaMs, peakMb);
    // Flushed at once, so a script reading the pipe sees each line as it is produced.
    std::fflush(stdout);
}

double PeakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void ResetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double ElapsedMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double MedianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // {3,1,2} sorts to 1,2,3 and gives 2; {4,1,3,2} gives (2+3)/2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(ElapsedMs(work));
    return MedianOf(times);
}

Comparison CompareScenario(const QString& scenario, const QString& backend, int runs,
                           const std::function<void()>& floor, const std::function<void()>& rukna) {
    floor();
    rukna();
    std::vector<double> floorTimes;
    std::vector<double> ruknaTimes;
    double peak = 0;
    for (int i = 0; i < runs; ++i) {
        floorTimes.push_back(ElapsedMs(floor));
        // The peak is reset right before each Rukna run, so the floor's own peak does not count
        // toward it.
        ResetPeakMemory();
        ruknaTimes.push_back(ElapsedMs(rukna));
        peak = std::max(peak, PeakMemoryMb());
    }
    const Comparison result{MedianOf(floorTimes), MedianOf(ruknaTimes), peak};
    PrintResult(scenario, backend, result.floorMs, result.ruknaMs, result.peakMb);
    return result;
}
