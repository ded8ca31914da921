#include "util/text_files.h"

#include "data/field_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString DecodeText(const QByteArray& bytes) {
    // The decoder is told to keep the mark so that exactly one is dropped below: a
    // U+FEFF that starts the text itself stays.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder arabic("windows-1256");
    if (arabic.isValid())
        return arabic.decode(bytes);
    return QString::fromLatin1(bytes);
}

QByteArray EncodeText(const QString& text) {
    QStringEncoder arabic("windows-1256");
    if (arabic.isValid()) {
        const QByteArray bytes = arabic.encode(text);
        // Some code-page bytes are valid UTF-8 too ("ع»" is DA BB, which is U+06BB):
        // those texts would read back as other letters, so they are written as UTF-8.
        if (!arabic.hasError() && DecodeText(bytes) == text)
            return bytes;
    }
    // The mark tells the reader the encoding and keeps a U+FEFF that starts the text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString ReadTextFile(const QString& path) {
    if (!FileExists(path))
        return {};
    QFile file(CleanText(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DecodeText(file.readAll());
}

bool WriteTextFile(const QString& path, const QString& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EncodeText(content + QStringLiteral("\r\n")));
    return file.commit();
}

bool FileExists(const QString& path) {
    const QFileInfo info(CleanText(path));
    return info.exists() && info.isFile();
}

bool DeleteFile(const QString& path) {
    if (!FileExists(path))
        return false;
    QFile file(path);
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    return file.remove();
}

QStringList ReadLines(const QString& path) {
    QString text = ReadTextFile(path);
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
