#include "session/app_look.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

void ApplyArabicLook(QApplication& app) {
    QApplication::setLayoutDirection(Qt::RightToLeft);

    // Linux gets Noto; Windows falls through to its own Arabic faces. Naming the
    // families spares the start-up a scan of every installed font.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Segoe UI"),
                      QStringLiteral("Arial"), QStringLiteral("Tahoma")});
    font.setPointSize(11);
    QApplication::setFont(font);

    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Arabic, QLocale::Egypt), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
