#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Decodes the bytes of a text file: UTF-8 when they are valid UTF-8 (a byte-order
// mark is dropped), else Windows-1256, the code page of Arabic Windows.
QString DecodeText(const QByteArray& bytes);

// Encodes text for a file as Arabic Windows writes it (Windows-1256), or as UTF-8 with
// a byte-order mark when the text holds characters that code page lacks or its
// code-page bytes would be read back as UTF-8; DecodeText gives the same text back.
QByteArray EncodeText(const QString& text);

// The whole content of a file, or the empty text when it does not exist.
QString ReadTextFile(const QString& path);
// Writes the content and one line end (CR LF); false when it could not.
bool WriteTextFile(const QString& path, const QString& content);
bool FileExists(const QString& path);
// Deletes a file, read-only or not; false when it is missing or cannot be deleted.
bool DeleteFile(const QString& path);
// The first lines of a file, and whether the file goes on after them.
struct FirstLines {
    QStringList lines;
    bool more = false; // something other than line ends follows the last line taken
};
// The first lines of a file, at most count, in order and without their line ends: CR,
// LF and CR LF each end a line. The file is read as a stream and reading stops at the
// first character after the lines taken, so a file of any size opens at once; of a
// line longer than kLongestLineBytes only its start is kept. The bytes taken are decoded
// as DecodeText does. Nothing when the file does not exist.
inline constexpr qsizetype kLongestLineBytes = 4096;
FirstLines ReadFirstLines(const QString& path, int count);
