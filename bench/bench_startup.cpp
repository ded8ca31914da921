// Start-up: from starting the process to the main window painted, for Rukna and, as
// the floor, a bare Qt window started the same way in the same run (offscreen
// platform; the runs alternate). Usage: bench_startup [runs, default 10]
// [path of rukna, default ../src/rukna beside this program]
#include "app/startup_probe.h"
#include "support/bench_report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared so TimeStart can hand the parent's environment on to each child, after the extra
// entries it is given.
extern char** environ;

namespace {

// When this is the first argument, the program was started by itself as the floor's child and runs
// only the bare window.
const char* const kBareWindow = "--bare-window";

// The floor: what any Qt Widgets program does before its first window has painted.
int RunBareWindow(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    new StartupProbe(window);
    window.show();
    return QApplication::exec();
}

// One start as measured; a default Run (ok false) stands for a start that failed.
struct Run {
    double ms = 0;
    double peakMb = 0;
    bool ok = false;
};

// Starts the program, stops the clock at its "shown" line, and reads the child's peak
// memory when it has ended.
Run TimeStart(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv) {
    // The extra entries come first in the child's list, followed by every inherited one.
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args(command);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The child's stdout goes to out[1]; the parent reads out[0] to find the "shown" line.
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child drops its copy of the read end; only the parent reads the pipe.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The clock starts before posix_spawn, so the spawn itself counts toward the start time.
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read returns 0 once the child exits; otherwise a
    // child that never prints "shown" would block the loop forever.
    close(out[1]);
    Run run;
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
        close(out[0]);
        return run;
    }
    std::string seen;
    char buffer[256];
    // Output is gathered across reads because the line can be split between two chunks; the loop
    // also ends on end of file or a read error.
    while (seen.find("shown\n") == std::string::npos) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    // The time is taken as soon as the line arrives, not when the child ends.
    run.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    run.ok = seen.find("shown\n") != std::string::npos;
    close(out[0]);
    int status = 0;
    rusage usage{};
    // Waits for the child to end and takes its resource usage; ru_maxrss is read as kilobytes, as
    // Linux reports it.
    wait4(pid, &status, 0, &usage);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // A start counts only if the line was seen and the child exited with status 0.
    run.ok = run.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Takes a copy so the caller's order is kept; {3,1,2} gives 2, {4,1,3,2} gives (2+3)/2 = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], kBareWindow) == 0)
        return RunBareWindow(argc, argv);

    // A zero, negative or non-numeric count becomes one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Made absolute because posix_spawn takes the path as given, with no PATH search.
    const std::string self = QDir(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString();
    const QString here = QFileInfo(QString::fromStdString(self)).absolutePath();
    const std::string rukna =
        argc > 2 ? std::string(argv[2])
                 : QDir(here).absoluteFilePath(QStringLiteral("../src/rukna")).toStdString();
    // Both children get the same throwaway settings and data directories, so the user's own files
    // are left alone.
    QTemporaryDir config;
    const std::vector<std::string> env{
        "QT_QPA_PLATFORM=offscreen",
        "RUKNA_CONFIG=" + config.filePath(QStringLiteral("rukna.ini")).toStdString(),
        "XDG_CONFIG_HOME=" + config.path().toStdString(),
        "XDG_DATA_HOME=" + config.path().toStdString()};

    const std::vector<std::string> bare{self, kBareWindow};
    const std::vector<std::string> program{rukna, "--quit-when-shown"};
    // One untimed start of each: the settings file is written, the caches are warm.
    if (!TimeStart(bare, env).ok || !TimeStart(program, env).ok) {
        std::fprintf(stderr, "a start did not reach its first paint (rukna: %s)\n", rukna.c_str());
        return 1;
    }
    std::vector<double> floorTimes;
    std::vector<double> ruknaTimes;
    double peak = 0;
    // Floor and Rukna alternate within each round, so drift in the machine's load falls on both
    // alike.
    for (int i = 0; i < runs; ++i) {
        const Run floorRun = TimeStart(bare, env);
        const Run ruknaRun = TimeStart(program, env);
        if (!floorRun.ok || !ruknaRun.ok) {
            std::fprintf(stderr, "run %d did not reach its first paint\n", i + 1);
            return 1;
        }
        floorTimes.push_back(floorRun.ms);
        ruknaTimes.push_back(ruknaRun.ms);
        // Only Rukna's peak memory is reported; the floor's is measured but left unused.
        peak = std::max(peak, ruknaRun.peakMb);
    }
    const double floorMs = Median(floorTimes);
    const double ruknaMs = Median(ruknaTimes);
    std::printf(
        "bare Qt window %.1f ms, Rukna %.1f ms: %.2fx (target at most 1.5x), median of %d\n",
        floorMs, ruknaMs, ruknaMs / floorMs, runs);
    PrintResult(QStringLiteral("startup"), QStringLiteral("none"), floorMs, ruknaMs, peak);
    return 0;
}
