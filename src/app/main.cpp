#include "app/form_main.h"
#include "app/startup_probe.h"
#include "catalogue/drug_catalogue.h"
#include "data/gateway.h"
#include "session/app_look.h"
#include "session/settings.h"
#include "util/dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rukna"));
    QApplication::setApplicationVersion(QStringLiteral("15"));
    ApplyArabicLook(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the main window into <file> and quit."), QStringLiteral("file"));
    parser.addOption(screenshot);
    const QCommandLineOption quitWhenShown(
        QStringLiteral("quit-when-shown"),
        QStringLiteral(
            "Print \"shown\" once the main window has painted, then quit (start-up timing)."));
    parser.addOption(quitWhenShown);
    parser.process(app);

    if (const auto problem = LoadSettings()) {
        ShowMessage(*problem, MessageIcon::Critical);
        return 1;
    }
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
    if (parser.isSet(quitWhenShown))
        new StartupProbe(window);
    window.show();
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(200, &window, [&window, file] {
            QApplication::exit(window.grab().save(file) ? 0 : 1);
        });
    }
    return QApplication::exec();
}
