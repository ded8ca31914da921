#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks the program to do.
struct CommandLine {
    QString configFile;     // --config: this settings file instead of the default one
    QString screenshotFile; // --screenshot: render the main window into this file and quit
    bool quitWhenShown = false;
    // --copy-database --from SOURCE.ini --to TARGET.ini [--replace] [--setup-server]
    bool copyDatabase = false;
    QString copyFrom;
    QString copyTo;
    bool replace = false;
    bool setupServer = false; // --setup-server: set up a server-enforced marketplace and quit
    // --upgrade-database: build what an older database lacks, report and quit
    bool upgradeDatabase = false;
};

// The outcome of reading the command line: either the request to carry out, or a
// text to print and the exit code to end with (--help, --version, a mistake).
struct ParsedCommandLine {
    std::optional<CommandLine> request;
    QString text;
    bool textIsError = false;
    int exitCode = 0;
};

// Reads the arguments (the program's name first). Needs no application object, so
// that --help and --version answer without a display; the application's name and
// version come from QCoreApplication's settings.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

// Prints the text of a parse that ends the program and returns its exit code.
int ReportCommandLine(const ParsedCommandLine& parsed);
