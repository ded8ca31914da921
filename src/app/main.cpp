#include "app/command_line.h"
#include "app/form_main.h"
#include "app/index_build_window.h"
#include "app/server_setup_command.h"
#include "app/startup_probe.h"
#include "app/upgrade_database_command.h"
#include "catalogue/drug_catalogue.h"
#include "data/gateway.h"
#include "session/app_look.h"
#include "session/settings.h"
#include "transfer/database_copy.h"
#include "util/dialogs.h"
#include "util/log_file.h"
#include "util/private_files.h"

#include <QApplication>
#include <QTimer>

namespace {
QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
} // namespace

int main(int argc, char* argv[]) {
    // Before anything is written: the settings, the database and the exports hold
    // what only their owner may read.
    MakeNewFilesPrivate();
    QCoreApplication::setApplicationName(QStringLiteral("Rukna"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RUKNA_VERSION));
    // Read before the application object exists: --help, --version and mistakes
    // need no display.
    const ParsedCommandLine parsed = ParseCommandLine(Arguments(argc, argv));
    if (!parsed.request)
        return ReportCommandLine(parsed);
    const CommandLine& request = *parsed.request;
    InstallLogFile(LogFilePath());
    UseSettingsFile(request.configFile);
    if (request.copyDatabase) {
        const QCoreApplication app(argc, argv);
        return CopyDatabase(
            {request.copyFrom, request.copyTo, request.replace, request.setupServer}, stdout,
            stderr);
    }
    // The server's set-up runs without a window, on a machine without a display too.
    if (request.setupServer)
        return RunServerSetupCommand(argc, argv);
    if (request.upgradeDatabase)
        return RunUpgradeDatabaseCommand(argc, argv);

    QApplication app(argc, argv);
    // The launcher's name, so that desktops show the window under its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.rukna.Rukna"));
    ApplyArabicLook(app);

    if (const auto problem = LoadSettings()) {
        ShowMessage(*problem, MessageIcon::Critical);
        return 1;
    }
    // An older database gets its indexes behind a progress window, the first time.
    SetIndexBuilder(BuildIndexesWithProgress);
    InstallGateway(std::make_unique<Gateway>(Settings().connection));
    const QString catalogue = Settings().catalogueFile;
    if (!catalogue.isEmpty() && !LoadDrugCatalogue(catalogue)) {
        ShowMessage(QStringLiteral("تعذر قراءة ملف الادوية %1، سيتم استخدام القائمة المدمجة")
                        .arg(catalogue),
                    MessageIcon::Exclamation);
        LoadDrugCatalogue();
    } else if (catalogue.isEmpty()) {
        LoadDrugCatalogue();
    }

    MainWindow window;
    if (request.quitWhenShown)
        new StartupProbe(window);
    window.show();
    if (!request.screenshotFile.isEmpty()) {
        const QString file = request.screenshotFile;
        QTimer::singleShot(200, &window, [&window, file] {
            QApplication::exit(window.grab().save(file) ? 0 : 1);
        });
    }
    return QApplication::exec();
}
