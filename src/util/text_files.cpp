#include "util/text_files.h"

#include "data/field_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <utility>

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

namespace {

// Cuts a line that was kept to its first bytes back to a whole UTF-8 character, so that
// the cut alone never makes a UTF-8 file read as the code page.
void DropCutCharacter(QByteArray& line) {
    qsizetype end = line.size();
    while (end > 0 && (static_cast<unsigned char>(line.at(end - 1)) & 0xC0) == 0x80)
        --end;
    if (end > 0 && static_cast<unsigned char>(line.at(end - 1)) >= 0xC0)
        --end;
    line.truncate(end);
}

} // namespace

FirstLines ReadFirstLines(const QString& path, int count) {
    FirstLines result;
    if (!FileExists(path) || count <= 0)
        return result;
    QFile file(CleanText(path));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    constexpr qint64 kChunkBytes = 64 * 1024;
    QByteArray taken; // the lines taken, joined by LF
    QByteArray line;
    bool cut = false;      // the line is longer than what is kept of it
    bool lineOpen = false; // bytes came since the last line end
    bool afterCr = false;  // the last byte was a CR, whose LF belongs to it
    int lines = 0;
    const auto endLine = [&] {
        if (cut)
            DropCutCharacter(line);
        if (lines > 0)
            taken += '\n';
        taken += line;
        line.clear();
        cut = false;
        lineOpen = false;
        ++lines;
    };
    QByteArray chunk;
    while (!result.more) {
        chunk = file.read(kChunkBytes);
        if (chunk.isEmpty())
            break;
        for (const char c : std::as_const(chunk)) {
            const bool lineEnd = c == '\r' || c == '\n';
            const bool crLf = c == '\n' && afterCr;
            afterCr = c == '\r';
            if (crLf)
                continue;
            if (lines == count) {
                // Past the lines taken: stop at the first character of another line.
                if (!lineEnd) {
                    result.more = true;
                    break;
                }
                continue;
            }
            if (lineEnd) {
                endLine();
                continue;
            }
            lineOpen = true;
            if (line.size() < kLongestLineBytes)
                line += c;
            else
                cut = true;
        }
    }
    if (lineOpen && lines < count)
        endLine();
    if (lines > 0)
        result.lines = DecodeText(taken).split(QLatin1Char('\n'));
    return result;
}
