/*
 * Tests WildcardMatch and WildcardPattern against tables of text, pattern and expected result. A
 * pattern must match the whole text. A * takes any run, ? takes one character, # takes one digit,
 * and brackets hold a set, a range or a negated set. Plain matching compares characters exactly. A
 * pattern compiled with LetterFolding::Search folds its own letters and leaves folding the text to
 * the caller. Patterns with an unclosed bracket or a descending range do not compile and match
 * nothing.
 */
#include "catalogue/wildcard_match.h"
#include "support/test_main.h"

class TestWildcardMatch : public QObject {
    Q_OBJECT
private slots:
    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");
        const QString syrup = QStringLiteral("زيثروماكس 900مجم شراب");
        QTest::newRow("fragment") << syrup << QStringLiteral("*شراب*") << true;
        QTest::newRow("whole text only") << syrup << QStringLiteral("شراب") << false;
        QTest::newRow("star takes nothing")
            << QStringLiteral("ab") << QStringLiteral("a*b") << true;
        // After the first b, the tail c fails against X, so the star takes more until bc lines up
        // with the end of the text.
        QTest::newRow("star backs up")
            << QStringLiteral("aXbXbc") << QStringLiteral("a*bc") << true;
        // The text contains bc, but a b is left over after it, and the whole text must match.
        QTest::newRow("star needs the tail")
            << QStringLiteral("abcb") << QStringLiteral("a*bc") << false;
        QTest::newRow("empty text, two stars") << QString() << QStringLiteral("**") << true;
        // With no character for ? to take, the stars cannot help.
        QTest::newRow("question needs one") << QString() << QStringLiteral("*?*") << false;
        QTest::newRow("question takes one") << QStringLiteral("ab") << QStringLiteral("a?") << true;
        QTest::newRow("question takes exactly one")
            << QStringLiteral("abc") << QStringLiteral("a?") << false;
        QTest::newRow("hash is a digit") << syrup << QStringLiteral("*###مجم*") << true;
        QTest::newRow("hash is not a letter")
            << QStringLiteral("xمجم") << QStringLiteral("#مجم") << false;
        QTest::newRow("set") << QStringLiteral("b") << QStringLiteral("[abc]") << true;
        QTest::newRow("range") << QStringLiteral("سيفو 5") << QStringLiteral("*[3-7]") << true;
        QTest::newRow("outside range")
            << QStringLiteral("سيفو 9") << QStringLiteral("*[3-7]") << false;
        QTest::newRow("negated set") << QStringLiteral("x") << QStringLiteral("[!abc]") << true;
        QTest::newRow("negated set refuses")
            << QStringLiteral("a") << QStringLiteral("[!abc]") << false;
        QTest::newRow("wildcards are plain in a set")
            << QStringLiteral("*") << QStringLiteral("[*?#]") << true;
        QTest::newRow("dash at the end is plain")
            << QStringLiteral("-") << QStringLiteral("[a-]") << true;
        // The empty set takes no character, so a is followed straight by b.
        QTest::newRow("empty set takes nothing")
            << QStringLiteral("ab") << QStringLiteral("a[]b") << true;
        QTest::newRow("arabic set") << QStringLiteral("رانى") << QStringLiteral("ران[ىي]") << true;
        // Plain matching folds no letters, which the folded rows below contrast.
        QTest::newRow("ya is not alif maqsura")
            << QStringLiteral("رانى فوار") << QStringLiteral("*راني*") << false;
        QTest::newRow("ha is not ta marbuta")
            << QStringLiteral("شركة") << QStringLiteral("شركه") << false;
        QTest::newRow("alif is not hamza alif")
            << QStringLiteral("أمبول") << QStringLiteral("امبول") << false;
        QTest::newRow("no case folding")
            << QStringLiteral("Amoxil") << QStringLiteral("amoxil") << false;
        QTest::newRow("unclosed bracket matches nothing")
            << QStringLiteral("[") << QStringLiteral("*[*") << false;
        QTest::newRow("descending range matches nothing")
            << QStringLiteral("b") << QStringLiteral("[c-a]") << false;
        QTest::newRow("closing bracket alone is plain")
            << QStringLiteral("a]") << QStringLiteral("a]") << true;
        // A character outside the basic plane is one character, for "?" as for a set.
        QTest::newRow("one code point")
            << QString::fromUcs4(U"x\U0001F48A") << QStringLiteral("x?") << true;
        // The text has no b, so the result is false however the fifty stars share out the two
        // hundred characters.
        QTest::newRow("pattern star run is long")
            << QString(200, QLatin1Char('a')) << QString(50, QLatin1Char('*')) + QStringLiteral("b")
            << false;
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, expected);
        QCOMPARE(WildcardMatch(text, pattern), expected);
    }

    // Folded patterns fold their literal characters and set members, never the wildcards;
    // the text is folded by the caller.
    void foldedPatterns_data() {
        QTest::addColumn<QString>("foldedText");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");
        QTest::newRow("hamza alif") << QStringLiteral("امبول") << QStringLiteral("أمبول") << true;
        QTest::newRow("set members") << QStringLiteral("راني") << QStringLiteral("ران[ى]") << true;
        // Both ends of the range are Arabic-Indic digits, which folding turns so that the ASCII 5
        // falls inside.
        QTest::newRow("range ends") << QStringLiteral("5") << QStringLiteral("[٠-٩]") << true;
        QTest::newRow("mark stands for nothing")
            << QStringLiteral("شدة") << QStringLiteral("شدّة") << false;
        QTest::newRow("mark dropped") << QStringLiteral("شده") << QStringLiteral("شدّة") << true;
        QTest::newRow("case") << QStringLiteral("amoxil") << QStringLiteral("AMOX?L") << true;
        // Whatever folding does to the tatweel, the two ? still need two characters after a, and
        // ab has only one.
        QTest::newRow("question is still one")
            << QStringLiteral("ab") << QStringLiteral("a?ـ?") << false;
        QTest::newRow("hash is still a digit")
            << QStringLiteral("x1") << QStringLiteral("x#") << true;
    }
    void foldedPatterns() {
        QFETCH(QString, foldedText);
        QFETCH(QString, pattern);
        QFETCH(bool, expected);
        const auto compiled =
            WildcardPattern::compile(pattern, WildcardPattern::LetterFolding::Search);
        QVERIFY(compiled);
        QCOMPARE(compiled->matches(foldedText), expected);
    }

    void invalidPatternsDoNotCompile() {
        // Both unclosed brackets and the descending range fail to compile. A one-character range
        // and the empty pattern do compile.
        QVERIFY(!WildcardPattern::compile(QStringLiteral("ab[c")));
        QVERIFY(!WildcardPattern::compile(QStringLiteral("[!")));
        QVERIFY(!WildcardPattern::compile(QStringLiteral("[z-a]")));
        QVERIFY(WildcardPattern::compile(QStringLiteral("[a-a]")));
        QVERIFY(WildcardPattern::compile(QString()));
    }
};

RUKNA_TEST_MAIN(TestWildcardMatch)
#include "test_wildcard_match.moc"
