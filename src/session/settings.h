#pragma once

#include "data/connection_settings.h"

#include <QString>
#include <optional>

// The operator's codes and account, and the page of the latest version. A code is
// empty (its command is off) or a number of exactly its length: 9 digits, the
// all-orders code 7.
struct OperatorSettings {
    QString resetCode;     // re-creates the tables
    QString clearCode;     // clears the trade tables
    QString allOrdersCode; // opens the list of all orders
    QString boardCode;     // deletes a posting from the surplus board
    QString account;       // the operator's user number; empty: no operator
    QString downloadPage;
};

// What a code-protected command says, instead of asking, when its code is not set.
inline const QString kCodeNotSetMessage =
    QStringLiteral("هذا الامر معطل: لم يحدد رمزه في ملف الاعدادات");

struct AppSettings {
    ConnectionSettings connection;
    OperatorSettings operators;
    QString catalogueFile; // empty: the built-in catalogue
};

// The settings in force (those that LoadSettings read, or a test's).
AppSettings& Settings();

// The settings file: the one chosen by UseSettingsFile, else RUKNA_CONFIG when set,
// else rukna.ini in the user's config folder.
QString SettingsFilePath();
// Chooses the settings file (the command line's --config); empty: back to the default.
void UseSettingsFile(const QString& path);
// The folder of the program's own files (the saved login among them).
QString ConfigFolder();
// The folder of the program's data: the default SQLite database and the log file.
QString DataFolder();
// rukna.log in the data folder.
QString LogFilePath();

// Reads the settings file into Settings(), writing it with the defaults first when
// it does not exist (readable by its owner only; no operator code is set). RUKNA_DB_PASSWORD, when
// set, gives the database password. The message naming the broken setting, if any.
std::optional<QString> LoadSettings();

// Reads a settings file of that form (a missing one is an error) into settings; the
// environment variable passwordVariable, when set, gives the database password.
// The message naming the broken setting, if any.
std::optional<QString> ReadSettingsFile(const QString& path, const QString& passwordVariable,
                                        AppSettings& settings);
