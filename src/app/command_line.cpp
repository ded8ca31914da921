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
    const QCommandLineOption setupServer(
        QStringLiteral("setup-server"),
        QStringLiteral("Set up the PostgreSQL database of the settings as a server-enforced "
                       "marketplace, logged in there as its owner (RUKNA_GUEST_PASSWORD gives "
                       "the guest login its password); print the server's report and quit."));
    parser.addOptions({help, version, config, screenshot, quitWhenShown, setupServer});

    const QString program =
        arguments.isEmpty() ? QStringLiteral("rukna") : QFileInfo(arguments.first()).fileName();
    ParsedCommandLine parsed;
    QString mistake;
    if (!parser.parse(arguments))
        mistake = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        mistake =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    else if (parser.isSet(config) && parser.value(config).isEmpty())
        mistake = QStringLiteral("Empty file name after '--config'.");
    if (!mistake.isEmpty()) {
        parsed.text = program + QStringLiteral(": ") + mistake + QStringLiteral("\n\n") +
                      UsageText(parser, program);
        parsed.textIsError = true;
        parsed.exitCode = kUsageError;
        return parsed;
    }
    if (parser.isSet(help)) {
        parsed.text = UsageText(parser, program);
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return parsed;
    }

    CommandLine request;
    request.configFile = parser.value(config);
    request.screenshotFile = parser.value(screenshot);
    request.quitWhenShown = parser.isSet(quitWhenShown);
    request.setupServer = parser.isSet(setupServer);
    parsed.request = request;
    return parsed;
}

int ReportCommandLine(const ParsedCommandLine& parsed) {
    std::fputs(parsed.text.toLocal8Bit().constData(), parsed.textIsError ? stderr : stdout);
    return parsed.exitCode;
}
