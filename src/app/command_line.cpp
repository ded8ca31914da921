/*
 * Turns the program's arguments either into a CommandLine request or into text to print with an
 * exit code. ParseCommandLine defines the options, rejects combinations the program cannot carry
 * out, and answers --help and --version with text. The caller prints that text with
 * ReportCommandLine, which writes errors to stderr and everything else to stdout, and then uses
 * the exit code it returns.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// Exit code of a command line that cannot be carried out (as most command-line tools do).
constexpr int kUsageError = 2;

// Qt names the program after the application object's arguments, or writes a
// placeholder without one: the usage line names the program of these arguments.
QString UsageText(const QCommandLineParser& parser, const QString& program) {
    // helpText begins with Qt's own usage line. Everything before its first line break is replaced
    // by a line naming the given program, e.g. "Usage: rukna [options]", followed by the rest of
    // Qt's text.
    const QString text = parser.helpText();
    return QStringLiteral("Usage: %1 [options]").arg(program) + text.mid(text.indexOf(u'\n'));
}

} // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Desktop client of a shared drug-supply marketplace."));
    // Help and version by hand: Qt's own help option also lists the toolkit's
    // options, which this parser does not accept.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and quit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and quit."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Use the settings in <file> (default: rukna.ini in the user's config "
                       "folder, or the file that RUKNA_CONFIG names)."),
        QStringLiteral("file"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the main window into <file> and quit."), QStringLiteral("file"));
    const QCommandLineOption quitWhenShown(
        QStringLiteral("quit-when-shown"),
        QStringLiteral(
            "Print \"shown\" once the main window has painted, then quit (start-up timing)."));
    const QCommandLineOption copyDatabase(
        QStringLiteral("copy-database"),
        QStringLiteral("Copy the marketplace from the database of --from to the database of "
                       "--to (each a settings file with a [database] section; passwords also "
                       "from RUKNA_DB_PASSWORD_FROM and RUKNA_DB_PASSWORD_TO), verify it and "
                       "quit."));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Settings file of the database to copy from."),
                                  QStringLiteral("file"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("Settings file of the database to copy to."),
                                QStringLiteral("file"));
    const QCommandLineOption replace(
        QStringLiteral("replace"),
        QStringLiteral("With --copy-database: overwrite the rows the target already holds."));
    const QCommandLineOption setupServer(
        QStringLiteral("setup-server"),
        QStringLiteral("Set up the PostgreSQL database of the settings as a server-enforced "
                       "marketplace, logged in there as its owner (RUKNA_GUEST_PASSWORD gives "
                       "the guest login its password); print the server's report and quit. With "
                       "--copy-database: "
                       "after the copy, on its target."));
    const QCommandLineOption upgradeDatabase(
        QStringLiteral("upgrade-database"),
        QStringLiteral("Bring the database of the settings up to this version once (missing "
                       "tables, columns and indexes; on a large database the indexes take "
                       "minutes), print what was done and quit; exit code 1 when something "
                       "could not be done."));
    parser.addOptions({help, version, config, screenshot, quitWhenShown, copyDatabase, from, to,
                       replace, setupServer, upgradeDatabase});

    // Only the file name of the first argument is used, so "/opt/bin/rukna" gives "rukna"; with no
    // arguments at all, "rukna" is assumed.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("rukna") : QFileInfo(arguments.first()).fileName();
    ParsedCommandLine parsed;
    QString mistake;
    // The checks run in this order, and only the first mistake is kept, so a parse error hides
    // every later check. For example, "--from a.ini" alone passes the parse, positional and config
    // checks and fails at the one requiring --copy-database. --setup-server together with
    // --copy-database is not rejected.
    if (!parser.parse(arguments))
        mistake = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        mistake =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    else if (parser.isSet(config) && parser.value(config).isEmpty())
        mistake = QStringLiteral("Empty file name after '--config'.");
    else if (parser.isSet(copyDatabase) &&
             (parser.value(from).isEmpty() || parser.value(to).isEmpty()))
        mistake = QStringLiteral("'--copy-database' needs '--from SOURCE.ini' and '--to "
                                 "TARGET.ini'.");
    else if (!parser.isSet(copyDatabase) &&
             (parser.isSet(from) || parser.isSet(to) || parser.isSet(replace)))
        mistake = QStringLiteral("'--from', '--to' and '--replace' go with '--copy-database'.");
    else if (parser.isSet(upgradeDatabase) &&
             (parser.isSet(copyDatabase) || parser.isSet(setupServer)))
        mistake = QStringLiteral("'--upgrade-database' goes alone (with '--config' at most).");
    // A mistake outranks --help and --version: the message, a blank line and the usage go to
    // stderr with exit code 2.
    if (!mistake.isEmpty()) {
        parsed.text = program + QStringLiteral(": ") + mistake + QStringLiteral("\n\n") +
                      UsageText(parser, program);
        parsed.textIsError = true;
        parsed.exitCode = kUsageError;
        return parsed;
    }
    // Help is checked before version, so giving both prints only the usage; either one returns
    // before any request is filled in.
    if (parser.isSet(help)) {
        parsed.text = UsageText(parser, program);
        return parsed;
    }
    if (parser.isSet(version)) {
        // Name and version are read from QCoreApplication, so they show whatever was set on it
        // before this call.
        parsed.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return parsed;
    }

    // Options not given read as empty text or false, e.g. without --config, configFile stays
    // empty.
    CommandLine request;
    request.configFile = parser.value(config);
    request.screenshotFile = parser.value(screenshot);
    request.quitWhenShown = parser.isSet(quitWhenShown);
    request.copyDatabase = parser.isSet(copyDatabase);
    request.copyFrom = parser.value(from);
    request.copyTo = parser.value(to);
    request.replace = parser.isSet(replace);
    request.setupServer = parser.isSet(setupServer);
    request.upgradeDatabase = parser.isSet(upgradeDatabase);
    parsed.request = request;
    return parsed;
}

int ReportCommandLine(const ParsedCommandLine& parsed) {
    // Each text carries its own trailing line break, since fputs adds none; toLocal8Bit converts
    // it to the console's local encoding.
    std::fputs(parsed.text.toLocal8Bit().constData(), parsed.textIsError ? stderr : stdout);
    return parsed.exitCode;
}
