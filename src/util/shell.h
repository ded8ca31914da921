#pragma once

#include <QString>

// The user's desktop folder with a trailing separator; created when missing.
QString DesktopFolder();
// Opens a document or web address in the program the system associates with it.
void OpenDocument(const QString& pathOrAddress);
void CopyToClipboard(const QString& text);
// Switches typing to Arabic where the system lets a program do so (Windows).
void SelectArabicKeyboard();
// Opens the system's regional settings; false when the system has none to open.
bool OpenRegionalSettings();
