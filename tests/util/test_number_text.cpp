/*
 * Table-driven tests for the number helpers: ReadNumber parsing typed text, NumberText and
 * MoneyText formatting, RoundHalfEven, and IsMobileNumber. The round-trip test ties parsing to
 * formatting: formatting a value and reading it back must give the same double, and the same float
 * once narrowed.
 */
#include "support/test_main.h"
#include "util/number_text.h"

#include <cfloat>

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void readNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("word") << QStringLiteral("abc") << 0.0;
        QTest::newRow("leading blanks") << QStringLiteral("  42") << 42.0;
        // ReadNumber skips whitespace anywhere in the text, so a number typed in groups reads as
        // one number.
        QTest::newRow("blanks inside") << QStringLiteral("010 1234 5678") << 1012345678.0;
        QTest::newRow("tab and line feed") << QStringLiteral("1\t2\n3") << 123.0;
        // Reading stops at the first character it cannot use and keeps what it had: a word, a
        // second point, a comma or a sign after digits, so 12.5.3 gives 12.5 and 12,75 gives 12.
        QTest::newRow("trailing word") << QStringLiteral("12 علبة") << 12.0;
        QTest::newRow("one point") << QStringLiteral("12.5.3") << 12.5;
        QTest::newRow("decimal comma stops") << QStringLiteral("12,75") << 12.0;
        QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
        QTest::newRow("negative") << QStringLiteral("-7") << -7.0;
        QTest::newRow("sign after digits stops") << QStringLiteral("5-3") << 5.0;
        QTest::newRow("leading zeros") << QStringLiteral("007") << 7.0;
        // Only ASCII digits are read, so Arabic-Indic digits give 0, like a word.
        QTest::newRow("arabic digits are not read") << QStringLiteral("١٢") << 0.0;
        // To ReadNumber the cancel marker is just a number.
        QTest::newRow("cancel marker") << QStringLiteral("16711935") << 16711935.0;
        // Found by fuzzing: more digits than a double holds read as infinity.
        QTest::newRow("beyond a double") << QString(400, QLatin1Char('9')) << DBL_MAX;
        // The sign carries through the overflow: 310 ones followed by .5 expect -DBL_MAX.
        QTest::newRow("negative beyond a double")
            << QLatin1Char('-') + QString(310, QLatin1Char('1')) + QStringLiteral(".5") << -DBL_MAX;
    }
    void readNumber() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(ReadNumber(text), expected);
    }

    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << 1012345678.0 << QStringLiteral("1012345678");
        QTest::newRow("half") << 12.5 << QStringLiteral("12.5");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("negative") << -3.25 << QStringLiteral("-3.25");
        QTest::newRow("no exponent") << 0.0001 << QStringLiteral("0.0001");
        // 0.1 + 0.2 is not exactly 0.3 as a double, yet NumberText prints 0.3 without the rounding
        // noise.
        QTest::newRow("float noise trimmed") << 0.1 + 0.2 << QStringLiteral("0.3");
        // Large values are written out in full with no exponent: FLT_MAX gives all 39 of its
        // digits.
        QTest::newRow("largest float, no exponent")
            << double(FLT_MAX) << QStringLiteral("340282346638528859811704183484516925440");
        QTest::newRow("huge double, no exponent")
            << 1e20 << QStringLiteral("100000000000000000000");
        // Single-precision values (REAL columns, the catalogue) keep the digits they have,
        // as doubles and widened from floats alike.
        for (const char* text : {"12.3", "4.6", "0.1", "99.99", "1234.56", "1000000"}) {
            // Each text becomes a double, and also that double narrowed to float and widened back;
            // both must print as the original text, so the extra digits a widened float carries
            // are hidden.
            const double value = std::stod(text);
            QTest::addRow("%s", text) << value << QString::fromLatin1(text);
            QTest::addRow("%s widened", text)
                << double(static_cast<float>(value)) << QString::fromLatin1(text);
        }
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(NumberText(value), expected);
    }

    // What is shown reads back as the very value: an open-and-save round trip changes
    // nothing, in double and in single precision.
    void shownNumbersReadBackExactly() {
        // Each value makes the trip twice: once as a double, and once as a float, where the value
        // read back must equal the float after narrowing.
        for (const double value : {12.3, 4.6, 0.1, 99.99, 1234.56, 1000000.0, 30.75, 0.3, 1e-7,
                                   123456.789, 9007199254740993.0}) {
            QCOMPARE(ReadNumber(NumberText(value)), value);
            const float single = static_cast<float>(value);
            QCOMPARE(static_cast<float>(ReadNumber(NumberText(single))), single);
        }
    }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // Exact halves go to the even last digit: 52.25 to 52.2, 52.35 to 52.4, 3.745 to 3.74, 2.5
        // to 2; 52.26 is above the half and goes up.
        QTest::newRow("half down to even") << 52.25 << 1 << 52.2;
        QTest::newRow("half up to even") << 52.35 << 1 << 52.4;
        QTest::newRow("not a half") << 52.26 << 1 << 52.3;
        QTest::newRow("two decimals") << 3.745 << 2 << 3.74;
        QTest::newRow("whole half") << 2.5 << 0 << 2.0;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(RoundHalfEven(value, decimals), expected);
    }

    void moneyText_data() {
        QTest::addColumn<double>("pounds");
        QTest::addColumn<QString>("text");
        // MoneyText rounds to two decimals and drops zero decimals, so 12.3f widened and times 10
        // carries float noise yet shows as 123, and 0.125 rounds half to even as 0.12.
        QTest::newRow("single-precision price widened") << double(12.3f) * 10 << "123";
        QTest::newRow("tail of a float sum") << 12.300000190734863 << "12.3";
        QTest::newRow("piastres kept") << 1234.567 << "1234.57";
        QTest::newRow("half piastre to even") << 0.125 << "0.12";
        QTest::newRow("nothing") << 0.0 << "0";
    }
    void moneyText() {
        QFETCH(double, pounds);
        QFETCH(QString, text);
        QCOMPARE(MoneyText(pounds), text);
    }

    void isMobileNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Accepted are 11 digits starting 010 or 015, or the 10-digit stored form without the
        // leading 0; 013, a digit short, non-digits and empty text are refused.
        QTest::newRow("eleven digits 010") << QStringLiteral("01012345678") << true;
        QTest::newRow("stored form") << QStringLiteral("1012345678") << true;
        QTest::newRow("015") << QStringLiteral("01512345678") << true;
        QTest::newRow("015 one digit less") << QStringLiteral("0151234567") << false;
        QTest::newRow("013") << QStringLiteral("01312345678") << false;
        QTest::newRow("short") << QStringLiteral("12345") << false;
        QTest::newRow("not a number") << QStringLiteral("10123a5678") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void isMobileNumber() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsMobileNumber(text), expected);
    }
};

RUKNA_TEST_MAIN(TestNumberText)
#include "test_number_text.moc"
