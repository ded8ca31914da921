/*
 * Keeps a marker file at the target settings file's absolute path plus ".copying". begin writes it
 * with the start time, process id and source path; unfinishedCopy reads it back trimmed; end
 * deletes it.
 */
#include "transfer/copy_journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

CopyJournal::CopyJournal(const QString& targetSettingsFile)
    : path_(QFileInfo(targetSettingsFile).absoluteFilePath() + QStringLiteral(".copying")) {}

std::optional<QString> CopyJournal::unfinishedCopy() const {
    QFile file(path_);
    // A file that cannot be opened counts as no unfinished copy.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool CopyJournal::begin(const QString& sourceSettingsFile) {
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("started %1 by process %2, from %3\n")
                   .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                   .arg(QCoreApplication::applicationPid())
                   .arg(QFileInfo(sourceSettingsFile).absoluteFilePath())
                   .toUtf8());
    // QSaveFile replaces the file only on a successful commit, so a failed write leaves no
    // half-written marker.
    return file.commit();
}

void CopyJournal::end() {
    QFile::remove(path_);
}
