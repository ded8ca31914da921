#pragma once

#include <QDateTime>
#include <functional>

// The local clock; tests set their own time.
QDateTime Now();
void SetClock(std::function<QDateTime()> clock); // an empty function restores the real clock

// Stamps of the local clock, as the tables keep them.
QString DateStamp(const QDateTime& when); // "YYMMDD"
QString TimeStamp(const QDateTime& when); // "YYMMDDhhmmss"
// The display form of a time stamp: "YY-MM-DD  hh:mm", seconds dropped.
QString FormatStamp(const QString& stamp);
