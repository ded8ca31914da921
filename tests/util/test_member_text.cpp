/*
 * Checks CleanMemberText and HasLetterOrDigit against a table in which each row gives the typed
 * text, the cleaned text and whether the cleaned text is readable. The rows cover blank-only
 * input, invisible format and direction characters, controls, line breaks, stray surrogates and
 * marks, and each cleaned text must come through a second cleaning unchanged.
 */
#include "support/test_main.h"
#include "util/member_text.h"

class TestMemberText : public QObject {
    Q_OBJECT
private slots:
    void cleaning_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<bool>("readable");
        // The non-joiner and joiner are built from their code points so that one row can show they
        // survive cleaning while other zero-width characters are removed.
        const QString zwnj(QChar(0x200C));
        const QString zwj(QChar(0x200D));
        // Texts made only of whitespace or invisible spaces clean to empty and are not readable.
        QTest::newRow("9 tabs") << QString(9, QLatin1Char('\t')) << QString() << false;
        QTest::newRow("9 no-break spaces") << QString(9, QChar(0x00A0)) << QString() << false;
        QTest::newRow("8 zero-width spaces") << QString(8, QChar(0x200B)) << QString() << false;
        QTest::newRow("ideographic and thin spaces")
            << QStringLiteral("\u3000\u2009\u202F") << QString() << false;
        QTest::newRow("right-to-left override inside")
            << QStringLiteral("بانادول\u202Eاكسترا") << QStringLiteral("بانادولاكسترا") << true;
        QTest::newRow("zero-width space inside")
            << QStringLiteral("بانا\u200Bدول") << QStringLiteral("بانادول") << true;
        QTest::newRow("marks, isolates, byte-order mark and soft hyphen")
            << QStringLiteral("\uFEFF\u200Fصيدلية\u2067 النور\u2069\u00AD\u061C")
            << QStringLiteral("صيدلية النور") << true;
        // Inner control and line-break characters each become one space: CR and LF give the two
        // spaces between Amoxil and 500, and NEL gives the one before mg; the BEL and ESC at the
        // ends leave nothing.
        QTest::newRow("controls and line breaks")
            << QStringLiteral("\u0007Amoxil\r\n500\u0085mg\u001B")
            << QStringLiteral("Amoxil  500 mg") << true;
        // The inner no-break space becomes a plain space; the outer ones and the em space are
        // trimmed away.
        QTest::newRow("no-break spaces around and inside")
            << QStringLiteral("\u00A0\u00A0مخزن\u00A0الامل\u2003") << QStringLiteral("مخزن الامل")
            << true;
        // Because the trailing joiner is kept, the space before it is no longer at the end and
        // stays.
        QTest::newRow("arabic with non-joiner and joiner kept")
            << QStringLiteral(" مي") + zwnj + QStringLiteral("خواهم ") + zwj
            << QStringLiteral("مي") + zwnj + QStringLiteral("خواهم ") + zwj << true;
        // Punctuation and lone diacritics stay in the text but do not count as letters or digits.
        QTest::newRow("punctuation alone")
            << QStringLiteral("..--!!") << QStringLiteral("..--!!") << false;
        QTest::newRow("arabic diacritics alone") << QStringLiteral("\u064E\u064F\u0650")
                                                 << QStringLiteral("\u064E\u064F\u0650") << false;
        QTest::newRow("digits count") << QStringLiteral(" 123 ") << QStringLiteral("123") << true;
        QTest::newRow("arabic digits count")
            << QStringLiteral("١٢٣") << QStringLiteral("١٢٣") << true;
        QTest::newRow("letter beyond the basic plane")
            << QStringLiteral("\U0001D400") << QStringLiteral("\U0001D400") << true;
        // A lone high surrogate and a NUL are dropped without leaving a space.
        QTest::newRow("half character and NUL")
            << QStringLiteral("ab") + QChar(0xD800) + QChar(0) + QStringLiteral("c")
            << QStringLiteral("abc") << true;
        QTest::newRow("plain name unchanged")
            << QStringLiteral("صيدلية النور") << QStringLiteral("صيدلية النور") << true;
        QTest::newRow("empty") << QString() << QString() << false;
    }
    void cleaning() {
        QFETCH(QString, typed);
        QFETCH(QString, cleaned);
        QFETCH(bool, readable);
        QCOMPARE(CleanMemberText(typed), cleaned);
        // Readability is judged on the cleaned text, so the rows of invisible characters come out
        // unreadable.
        QCOMPARE(HasLetterOrDigit(CleanMemberText(typed)), readable);
        // Cleaning twice changes nothing more.
        QCOMPARE(CleanMemberText(cleaned), cleaned);
    }
};

RUKNA_TEST_MAIN(TestMemberText)
#include "test_member_text.moc"
