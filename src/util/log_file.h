#pragma once

#include <QString>
#include <QtGlobal>

// A log file grows to this size; the next message moves it to "<path>.1" (replacing
// the older one) and starts a new one, so the two never hold more than twice this.
inline constexpr qint64 kLogFileCap = 1024 * 1024;

// Sends every message of the program, one line each with the time, level and category,
// to the log file as well as to where it went before. Called again, it switches to the
// new path; the file is opened on the first message.
void InstallLogFile(const QString& path, qint64 cap = kLogFileCap);
// Writes to the log file no more; messages go only where they went before.
void RemoveLogFile();
