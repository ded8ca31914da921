/*
 * Wraps desktop actions behind plain functions: finding the user's desktop folder and creating it
 * when absent, handing a path or web address to the system's associated program, replacing the
 * clipboard text, switching the keyboard layout on Windows, and launching the regional settings
 * panel. The functions share no state and may be called in any order.
 */
#include "util/shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString DesktopFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // When Qt reports no desktop location, the folder is taken as "Desktop" under the home
    // directory.
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Desktop");
    QDir().mkpath(folder);
    // The trailing separator lets callers append a file name directly: "/home/u/Desktop" becomes
    // "/home/u/Desktop/", with backslashes on Windows.
    return QDir::toNativeSeparators(folder + QLatin1Char('/'));
}

void OpenDocument(const QString& pathOrAddress) {
    // A text with no scheme is treated as a local file and resolved against the current directory;
    // a full address keeps its scheme.
    const QUrl url = QUrl::fromUserInput(pathOrAddress, QDir::currentPath(), QUrl::AssumeLocalFile);
    QDesktopServices::openUrl(url);
}

void CopyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void SelectArabicKeyboard() {
#ifdef Q_OS_WIN
    // The layout is activated only when loading it returned a handle; otherwise the current layout
    // stays.
    if (HKL layout = LoadKeyboardLayoutW(L"00000401", KLF_ACTIVATE))
        ActivateKeyboardLayout(layout, 0);
#endif
    // Elsewhere the desktop owns the keyboard layouts; the user switches them there.
}

bool OpenRegionalSettings() {
#ifdef Q_OS_WIN
    return QProcess::startDetached(
        QStringLiteral("rundll32.exe"),
        {QStringLiteral("shell32.dll,Control_RunDLL"), QStringLiteral("intl.cpl")});
#else
    // Desktop environments name their region panel differently; try the common ones.
    for (const auto& [program, arguments] :
         {std::pair{QStringLiteral("gnome-control-center"), QStringList{QStringLiteral("region")}},
          std::pair{QStringLiteral("systemsettings"),
                    QStringList{QStringLiteral("kcm_regionandlang")}}}) {
        // The first program found on the search path is launched, GNOME's panel before KDE's.
        if (!QStandardPaths::findExecutable(program).isEmpty())
            return QProcess::startDetached(program, arguments);
    }
    // Neither panel program was found, so nothing was started.
    return false;
#endif
}
