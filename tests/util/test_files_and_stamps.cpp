/*
 * Checks the text-file helpers and the clock-driven stamps. Files are written with CRLF appended
 * and a rewrite replaces the earlier content. Reading decodes UTF-8 with or without a byte-order
 * mark as well as windows-1256, and EncodeText picks whichever form reads back unchanged. Line
 * reading splits at CRLF, LF or CR and reports whether more lines follow. Stamps are built from a
 * replaceable clock, which stampsFollowTheClock swaps out and then restores.
 */
#include "support/test_main.h"
#include "util/clock.h"
#include "util/shell.h"
#include "util/text_files.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

class TestFilesAndStamps : public QObject {
    Q_OBJECT
private slots:
    void writeThenRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mydata.txt"));
        QVERIFY(WriteTextFile(path, QStringLiteral("1012345678-")));
        // WriteTextFile appends CRLF to the text.
        QCOMPARE(ReadTextFile(path), QStringLiteral("1012345678-\r\n"));
        QVERIFY(WriteTextFile(path, QStringLiteral("اسم")));
        // Only the second text comes back, so a write replaces the file rather than appending to
        // it.
        QCOMPARE(ReadTextFile(path), QStringLiteral("اسم\r\n"));
    }

    void missingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.txt"));
        QCOMPARE(ReadTextFile(path), QString());
        QVERIFY(!FileExists(path));
        // DeleteFile reports false when there is nothing to delete.
        QVERIFY(!DeleteFile(path));
        QVERIFY(ReadFirstLines(path, 10).lines.isEmpty());
        QVERIFY(!FileExists(dir.path())); // a folder is not a file
    }

    void deleteReadOnlyFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.txt"));
        QVERIFY(WriteTextFile(path, QStringLiteral("x")));
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        // Deletion succeeds even after the file has been made read-only.
        QVERIFY(DeleteFile(path));
        QVERIFY(!FileExists(path));
    }

    void decodesBothEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("بانادول;12;5");
        // The same text must decode identically from each of the three byte forms listed below.
        QStringEncoder arabic("windows-1256");
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 with mark") << QByteArray(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        QTest::newRow("windows-1256") << QByteArray(arabic.encode(text));
    }
    void decodesBothEncodings() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(DecodeText(bytes), QStringLiteral("بانادول;12;5"));
    }

    // Found by fuzzing the saved login: whatever is written reads back as the same text.
    void encodedTextReadsBack_data() {
        QTest::addColumn<QString>("text");
        // codePage is true when EncodeText should emit code-page bytes with no UTF-8 mark. The
        // other rows need UTF-8 with a mark: text the code page cannot hold, text whose code-page
        // bytes would also pass as UTF-8, and text whose own leading U+FEFF would otherwise be
        // taken as the mark.
        QTest::addColumn<bool>("codePage");
        QTest::newRow("arabic") << QStringLiteral("بانادول 500 مجم") << true;
        QTest::newRow("code-page bytes valid as UTF-8") << QStringLiteral("ع»") << false;
        QTest::newRow("starts with U+FEFF")
            << QChar(0xFEFF) + QStringLiteral("1012345678-") << false;
        QTest::newRow("outside the code page") << QStringLiteral("Ωmega") << false;
    }
    void encodedTextReadsBack() {
        QFETCH(QString, text);
        QFETCH(bool, codePage);
        const QByteArray bytes = EncodeText(text);
        QCOMPARE(DecodeText(bytes), text);
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), !codePage);
    }

    void firstLinesEndAtEveryLineEnd() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("450.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Covers CRLF, LF and lone CR endings and a final line with no ending; "\n\r\n" yields an
        // empty line between b and c.
        file.write("a\r\nb\n\r\nc\rd");
        file.close();
        const QStringList lines{QStringLiteral("a"), QStringLiteral("b"), QString(),
                                QStringLiteral("c"), QStringLiteral("d")};
        const FirstLines all = ReadFirstLines(path, 10);
        QCOMPARE(all.lines, lines);
        QVERIFY(!all.more);
        const FirstLines three = ReadFirstLines(path, 3);
        QCOMPARE(three.lines, lines.mid(0, 3));
        // more is true when lines remain beyond the requested count.
        QVERIFY(three.more);
    }

    void formatStamp_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("expected");
        // Twelve digits give yy-mm-dd, two spaces, then hh:mm; the seconds are dropped.
        QTest::newRow("full") << QStringLiteral("180910143005")
                              << QStringLiteral("18-09-10  14:30");
        QTest::newRow("empty") << QString() << QStringLiteral("--  :");
        // Missing digits leave their places empty while the separators stay.
        QTest::newRow("short") << QStringLiteral("18091") << QStringLiteral("18-09-1  :");
    }
    void formatStamp() {
        QFETCH(QString, stamp);
        QFETCH(QString, expected);
        QCOMPARE(FormatStamp(stamp), expected);
    }

    void stampsFollowTheClock() {
        SetClock([] { return QDateTime(QDate(2018, 9, 10), QTime(14, 30, 5)); });
        QCOMPARE(DateStamp(Now()), QStringLiteral("180910"));
        QCOMPARE(TimeStamp(Now()), QStringLiteral("180910143005"));
        // An empty function restores the real clock, so later tests do not see the fixed time.
        SetClock({});
        QVERIFY(qAbs(Now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void desktopFolderExists() {
        const QString folder = DesktopFolder();
        // The trailing separator lets callers append a file name directly.
        QVERIFY(folder.endsWith(QDir::separator()));
        QVERIFY(QDir(folder).exists());
    }
};

RUKNA_TEST_MAIN(TestFilesAndStamps)
#include "test_files_and_stamps.moc"
