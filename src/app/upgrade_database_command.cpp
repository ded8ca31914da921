/*
 * The command-line upgrade. It refuses to run without an existing settings file, loads the
 * settings, then installs a temporary index builder around gateway.open() only. That builder
 * creates each missing index on the upgrade connection itself, printing its name, then either its
 * time in seconds or FAILED with the error. Afterwards it reports how many indexes were built,
 * already there, or failed, and returns 1 when the open or any index failed.
 */
#include "app/upgrade_database_command.h"

#include "data/gateway.h"
#include "data/schema.h"
#include "session/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

// A SQLite database is named by its file path, any other backend as "database on server".
QString Where(const ConnectionSettings& c) {
    if (c.backend == Backend::Sqlite)
        return QDir::toNativeSeparators(c.sqlitePath);
    return QStringLiteral("%1 on %2").arg(c.database, c.server);
}

} // namespace

int RunUpgradeDatabaseCommand(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A mistyped settings file must not become a new empty database that is "up to date".
    if (!QFileInfo::exists(SettingsFilePath())) {
        err << QStringLiteral("No settings file %1: nothing was done.")
                   .arg(QDir::toNativeSeparators(SettingsFilePath()))
            << Qt::endl;
        return 1;
    }
    if (const auto problem = LoadSettings()) {
        err << *problem << Qt::endl;
        return 1;
    }
    const ConnectionSettings& settings = Settings().connection;
    out << QStringLiteral("Upgrading the database %1 (settings: %2)")
               .arg(Where(settings), QDir::toNativeSeparators(SettingsFilePath()))
        << Qt::endl;

    int built = 0;
    int failed = 0;
    // Stays 0 if the builder is never called, in which case every index counts as already there.
    qsizetype missingCount = 0;
    SetIndexBuilder([&](Gateway& gateway, const std::vector<IndexDefinition>& missing) {
        missingCount = static_cast<qsizetype>(missing.size());
        for (const IndexDefinition& index : missing) {
            out << QStringLiteral("  index %1 on %2 (%3): ")
                       .arg(index.name, index.table, index.columns)
                << Qt::flush;
            QElapsedTimer timer;
            timer.start();
            if (const auto error = CreateIndex(gateway, index)) {
                ++failed;
                out << QStringLiteral("FAILED") << Qt::endl;
                err << index.name << QStringLiteral(": ") << *error << Qt::endl;
            } else {
                ++built;
                out << QStringLiteral("built in %1 s")
                           .arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1)
                    << Qt::endl;
            }
        }
    });
    Gateway gateway(settings, QStringLiteral("upgrade"));
    // Errors the gateway reports while opening go straight to standard error.
    gateway.setErrorSink([&err](const QString& error) { err << error << Qt::endl; });
    const bool opened = gateway.open();
    // Cleared right after the open, because the lambda refers to locals of this function that must
    // not be reached through a later builder call.
    SetIndexBuilder({});
    if (!opened) {
        err << QStringLiteral("The database could not be opened or its tables not created; "
                              "nothing more was done.")
            << Qt::endl;
        return 1;
    }
    // Example: 10 indexes returned by DatabaseIndexes and 3 missing give 7 already there, whether
    // or not the 3 were built.
    const qsizetype present =
        static_cast<qsizetype>(DatabaseIndexes(gateway).size()) - missingCount;
    out << QStringLiteral("Tables and columns are up to date; %1 index(es) built, %2 already "
                          "there, %3 failed.")
               .arg(built)
               .arg(present)
               .arg(failed)
        << Qt::endl;
    // Any failed index makes the exit code 1, even though the tables and columns were brought up
    // to date.
    if (failed > 0) {
        err << QStringLiteral("Some indexes could not be built (does this login own the "
                              "tables?). Rukna works without them, more slowly.")
            << Qt::endl;
        return 1;
    }
    out << QStringLiteral("The database is up to date; the desks will not build anything.")
        << Qt::endl;
    return 0;
}
