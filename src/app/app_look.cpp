/*
 * Sets the program's right-to-left Arabic look: the layout direction, the display name, the first
 * installed font of a fixed list at 11 points, and Qt's own Arabic translations.
 */
#include "app/app_look.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

void ApplyArabicLook(QApplication& app) {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setApplicationDisplayName(QStringLiteral("Rukna"));

    // The first family that this machine has; Linux gets Noto, Windows its own Arabic faces.
    const QStringList families = QFontDatabase::families();
    // If none of the four families is installed, the toolkit's default font stays.
    for (const QString family : {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Segoe UI"),
                                 QStringLiteral("Arial"), QStringLiteral("Tahoma")}) {
        if (families.contains(family)) {
            QFont font(family, 11);
            QApplication::setFont(font);
            break;
        }
    }

    auto* translator = new QTranslator(&app);
    // Parented to the application, so it lives as long as the application does; when the Arabic
    // qtbase file is not found, it is created but never installed.
    if (translator->load(QLocale(QLocale::Arabic, QLocale::Egypt), QStringLiteral("qtbase"),
                         QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
