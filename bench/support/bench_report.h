#pragma once

#include <QString>
#include <functional>
#include <vector>

// What every benchmark prints, one line per scenario and backend, for scripts/bench.sh:
//   RESULT <scenario> <backend> <floor_ms> <rukna_ms> <peak_mb>
// scenario: one word (letters, digits, '_' or '-'); backend: sqlite, postgres or none;
// floor_ms: the bare work that any client must do for the same result (the query
// reading the same rows, a bare Qt window...), Rukna's path measured in the same run;
// peak_mb: the peak resident memory of the process while Rukna's path ran.
void PrintResult(const QString& scenario, const QString& backend, double floorMs, double ruknaMs,
                 double peakMb);

// Peak resident memory of this process in MB, since the start or the last reset.
double PeakMemoryMb();
// Starts a new peak from the current resident memory (Linux; elsewhere nothing).
void ResetPeakMemory();

// The time the work took, in milliseconds.
double ElapsedMs(const std::function<void()>& work);
// The median time of the runs of the work, in milliseconds.
double MedianMs(int runs, const std::function<void()>& work);
// The median of timings taken by hand (0 when there are none).
double MedianOf(std::vector<double> values);

struct Comparison {
    double floorMs = 0;
    double ruknaMs = 0;
    double peakMb = 0;
};

// Runs the floor and Rukna's path alternately, runs times each (after one untimed
// warm-up of each), takes the medians and the peak memory over Rukna's runs, prints
// the RESULT line and returns the figures.
Comparison CompareScenario(const QString& scenario, const QString& backend, int runs,
                           const std::function<void()>& floor, const std::function<void()>& rukna);
