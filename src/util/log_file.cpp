/*
 * Adds a message handler that writes each Qt message as one UTC-stamped line to a size-capped file
 * and then passes it to the handler installed before it. The file object and the previous handler
 * live in two function-local statics shared by InstallLogFile, RemoveLogFile and WriteMessage.
 */
#include "util/log_file.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

namespace {

QString LevelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("critical");
    case QtFatalMsg:
        break;
    }
    // QtFatalMsg and any value outside the listed types end here.
    return QStringLiteral("fatal");
}

class LogFile {
public:
    LogFile(QString path, qint64 cap) : file_(std::move(path)), cap_(cap) {}

    void write(const QByteArray& line) {
        const QMutexLocker lock(&mutex_);
        if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // With a cap of 100 and 90 bytes written, a 20-byte line rotates first; an empty file
        // never rotates, so a line longer than the cap is still written.
        if (file_.size() > 0 && file_.size() + line.size() > cap_)
            rotate();
        file_.write(line);
        file_.flush();
    }

private:
    void rotate() {
        file_.close();
        const QString older = file_.fileName() + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(file_.fileName(), older);
        // Reopened empty, even when the rename failed: the cap holds either way.
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

    QMutex mutex_;
    QFile file_;
    qint64 cap_;
};

std::unique_ptr<LogFile>& Installed() {
    static std::unique_ptr<LogFile> file;
    return file;
}

QtMessageHandler& Previous() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

void WriteMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line =
        QStringLiteral("%1 %2 %3: %4\n")
            .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), LevelName(type),
                 QString::fromUtf8(context.category ? context.category : "default"), message);
    if (Installed())
        Installed()->write(line.toUtf8());
    if (Previous())
        Previous()(type, context, message);
}

} // namespace

void InstallLogFile(const QString& path, qint64 cap) {
    // Removing first matters: otherwise qInstallMessageHandler would return WriteMessage itself as
    // the previous handler, and forwarding would call it again without end.
    RemoveLogFile();
    Installed() = std::make_unique<LogFile>(path, cap);
    Previous() = qInstallMessageHandler(WriteMessage);
}

void RemoveLogFile() {
    if (!Installed())
        return;
    qInstallMessageHandler(Previous());
    Previous() = nullptr;
    Installed().reset();
}
