/*
 * Loads the settings and prints which database, server, login and settings file it works on. It
 * then applies the enforced set-up with the guest password taken from the environment. The report
 * lines and the verdict all go to standard output on success or standard error on failure, and the
 * exit code is 0 only when the set-up was applied.
 */
#include "app/server_setup_command.h"

#include "data/server_setup.h"
#include "session/settings.h"

#include <QCoreApplication>
#include <QTextStream>

int RunServerSetupCommand(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const auto problem = LoadSettings()) {
        err << *problem << Qt::endl;
        return 1;
    }
    const ConnectionSettings& owner = Settings().connection;
    out << QStringLiteral("Setting up %1 on %2 as %3 (settings: %4)")
               .arg(owner.database, owner.server, owner.user, SettingsFilePath())
        << Qt::endl;
    const ServerSetupReport report =
        SetupEnforcedServer(owner, qEnvironmentVariable("RUKNA_GUEST_PASSWORD"));
    QTextStream& stream = report.applied ? out : err;
    for (const QString& line : report.lines)
        stream << "  " << line << Qt::endl;
    stream << (report.applied ? QStringLiteral("The marketplace is server-enforced.")
                              : QStringLiteral("The set-up failed; nothing was changed."))
           << Qt::endl;
    return report.applied ? 0 : 1;
}
