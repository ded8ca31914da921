/*
 * Keeps the last login number in a small text file in the config folder and reads it back by
 * cutting the text at the first separator.
 */
#include "accounts/saved_login.h"

#include "data/field_text.h"
#include "session/settings.h"
#include "util/log_categories.h"
#include "util/text_files.h"

QString SavedLoginPath() {
    return ConfigFolder() + QStringLiteral("/mydata.txt");
}

QString SavedLoginNumber(QStringView content) {
    qsizetype end = content.size();
    // The earliest of the three stops wins: for "1234-\r\n" the dash at position 4 gives "1234".
    // With no stop at all, the whole text is taken as the number.
    for (const QChar stop : {QLatin1Char('-'), QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = content.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return content.first(end).toString();
}

QString ReadSavedLogin() {
    return SavedLoginNumber(ReadTextFile(SavedLoginPath()));
}

void SaveLogin(const QString& typed) {
    // The trailing dash is where SavedLoginNumber cuts when the number is read back.
    if (!WriteTextFile(SavedLoginPath(), CleanText(typed) + QLatin1Char('-')))
        qCWarning(lcSession).noquote() << "cannot save the login in" << SavedLoginPath();
}
