/*
 * Tests reading price-list files, parsing their lines and uploading them in blocks. ReadPriceList
 * turns a file into numbered line slots: slot 0 stays empty, slots 1 to kPriceListCapacity hold
 * the lines, and linesLeftOut is set when text remains past the last slot. ParsePriceListLine
 * turns a slot into either an offer or a PriceListSkip reason, and FilledBlockCount tells how many
 * blocks the filled slots span. UploadPriceListBlock writes one block's offers for the acting
 * warehouse and returns a BlockReport, which BlockReportText renders. The helpers below flatten
 * results into strings so that data rows can state their expectations as text.
 */
#include "offers/price_list.h"
#include "offers/price_list_upload.h"
#include "offers_fixture.h"
#include "support/test_main.h"
#include "util/number_text.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// An offer as "name|price|discount|quantity", or the skip reason's number.
QString Describe(const PriceListLine& line) {
    // get_if yields a pointer only when the line holds a skip reason. Skips then print as "skip"
    // plus the enum's number, the same form Skip builds for expectations.
    if (const auto* reason = std::get_if<PriceListSkip>(&line))
        return QStringLiteral("skip %1").arg(static_cast<int>(*reason));
    // Reached only for offers. NumberText has to print numbers the way the rows expect, for
    // example 30.75, 100000 and 1000000 written in full.
    const auto& offer = std::get<PriceListOffer>(line);
    return QStringList{offer.name, NumberText(offer.price), NumberText(offer.discount),
                       NumberText(offer.quantity)}
        .join(QLatin1Char('|'));
}

QString Skip(PriceListSkip reason) {
    return QStringLiteral("skip %1").arg(static_cast<int>(reason));
}

// QVERIFY returns from this helper alone on failure. The QFile closes when it leaves scope, which
// flushes the bytes before the caller reads the path. WriteOnly truncates, so the same path can be
// rewritten for every case.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Produces line1 to lineN, so slot k of a file read back is expected to hold linek.
QStringList Numbered(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("line%1").arg(i));
    return lines;
}

} // namespace

class TestPriceList : public QObject {
    Q_OBJECT
private slots:
    // Any of ; , = and - splits fields. A hyphen in the name therefore cuts it to XYZ, three
    // characters, and a decimal comma turns 12,5;10;100 into price 12, discount 5 and quantity 10,
    // leaving 100 as an extra field. Blanks around each field are trimmed and fields after the
    // fourth are ignored.
    void parseLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        const QString amoxicillin = QStringLiteral("Amoxicillin 500 caps|12.5|10|100");
        QTest::newRow(";") << QStringLiteral("Amoxicillin 500 caps;12.5;10;100") << amoxicillin;
        QTest::newRow(",") << QStringLiteral("Amoxicillin 500 caps,12.5,10,100") << amoxicillin;
        QTest::newRow("=") << QStringLiteral("Amoxicillin 500 caps=12.5=10=100") << amoxicillin;
        QTest::newRow("-") << QStringLiteral("Amoxicillin 500 caps-12.5-10-100") << amoxicillin;
        QTest::newRow("mixed, blanks and extra fields")
            << QStringLiteral("  Amoxicillin 500 caps ; 12.5,10= 100;x;y") << amoxicillin;
        QTest::newRow("arabic") << QStringLiteral("بانادول اكسترا;30.75;12.5;9")
                                << QStringLiteral("بانادول اكسترا|30.75|12.5|9");
        QTest::newRow("hyphen in the name shifts the fields")
            << QStringLiteral("XYZ-Drug 10mg;12;5;100") << Skip(PriceListSkip::ShortName);
        QTest::newRow("decimal comma splits the price")
            << QStringLiteral("Amoxicillin 500 caps;12,5;10;100")
            << QStringLiteral("Amoxicillin 500 caps|12|5|10");
        // # is removed before splitting, so 1#2 reads as price 12 and the name loses both of its #
        // marks.
        QTest::newRow("# dropped everywhere") << QStringLiteral("#Amoxil Forte#;1#2;5;#100")
                                              << QStringLiteral("Amoxil Forte|12|5|100");
        // Length is counted after trimming: Abcdefg has 7 characters and is too short, 8 is the
        // minimum and 30 the maximum.
        QTest::newRow("7 characters")
            << QStringLiteral("  Abcdefg ;1;1;1") << Skip(PriceListSkip::ShortName);
        QTest::newRow("8 characters")
            << QStringLiteral("Abcdefgh;1;1;1") << QStringLiteral("Abcdefgh|1|1|1");
        QTest::newRow("30 characters") << QString(30, QLatin1Char('x')) + QStringLiteral(";1;1;1")
                                       << QString(30, QLatin1Char('x')) + QStringLiteral("|1|1|1");
        QTest::newRow("31 characters") << QString(31, QLatin1Char('x')) + QStringLiteral(";1;1;1")
                                       << Skip(PriceListSkip::NameTooLong);
        // A price of 0 and an empty price both mean NoPrice, and a quantity of 0 gives NoQuantity.
        // A discount of 0, by contrast, still makes a valid offer.
        QTest::newRow("price 0") << QStringLiteral("Abcdefgh;0;1;1")
                                 << Skip(PriceListSkip::NoPrice);
        QTest::newRow("empty price")
            << QStringLiteral("Abcdefgh;;1;1") << Skip(PriceListSkip::NoPrice);
        QTest::newRow("quantity 0")
            << QStringLiteral("Abcdefgh;1;1;0") << Skip(PriceListSkip::NoQuantity);
        QTest::newRow("discount 0")
            << QStringLiteral("Abcdefgh;1;0;1") << QStringLiteral("Abcdefgh|1|0|1");
        QTest::newRow("three fields")
            << QStringLiteral("Abcdefgh;1;1") << Skip(PriceListSkip::TooFewFields);
        // Blanks alone count as a line with too few fields; only a truly empty string gives Empty.
        QTest::newRow("blanks only") << QStringLiteral("   ") << Skip(PriceListSkip::TooFewFields);
        QTest::newRow("empty") << QString() << Skip(PriceListSkip::Empty);
        // Quotes are not stripped. A quoted name keeps them, and a quoted price does not read as a
        // number, so it counts as 0 and the line has no price.
        QTest::newRow("quoted name stays quoted") << QStringLiteral("\"Amoxil syrup\";12;5;10")
                                                  << QStringLiteral("\"Amoxil syrup\"|12|5|10");
        QTest::newRow("quoted price reads 0")
            << QStringLiteral("Amoxil syrup;\"12\";5;10") << Skip(PriceListSkip::NoPrice);
        // A price of 61 digits exceeds what the column holds and is reported as NumberTooLarge.
        QTest::newRow("number beyond the column")
            << QStringLiteral("Amoxil syrup;1") + QString(60, QLatin1Char('0')) +
                   QStringLiteral(";5;10")
            << Skip(PriceListSkip::NumberTooLarge);
        // Discounts from 0 up to 100, prices up to 100000 and quantities up to a million.
        const struct {
            // Row tag handed to QTest::newRow.
            const char* name;
            // Price, discount and quantity, appended after the name in the loop below.
            const char* fields;
            // Describe's form of the expected result.
            QString expected;
        } ranges[] = {
            {"discount 99.99", "12;99.99;3", QStringLiteral("Abcdefgh|12|99.99|3")},
            {"discount 100", "12;100;3", Skip(PriceListSkip::BadDiscount)},
            {"discount 1000", "12;1000;3", Skip(PriceListSkip::BadDiscount)},
            {"discount 3.4e38", "12;340282350000000000000000000000000000000;3",
             Skip(PriceListSkip::BadDiscount)},
            {"price 100000", "100000;5;3", QStringLiteral("Abcdefgh|100000|5|3")},
            {"price above 100000", "100000.01;5;3", Skip(PriceListSkip::NumberTooLarge)},
            {"quantity a million", "12;5;1000000", QStringLiteral("Abcdefgh|12|5|1000000")},
            {"quantity above a million", "12;5;1000001", Skip(PriceListSkip::NumberTooLarge)},
        };
        // Names are cleaned as every member's text is, and must hold a letter or digit.
        QTest::newRow("name of 9 tabs") << QString(9, QLatin1Char('\t')) + QStringLiteral(";12;5;3")
                                        << Skip(PriceListSkip::ShortName);
        // Nine no-break spaces fare like nine tabs: once cleaned, the name is too short.
        QTest::newRow("name of 9 no-break spaces")
            << QString(9, QChar(0xA0)) + QStringLiteral(";12;5;3")
            << Skip(PriceListSkip::ShortName);
        // Zero-width spaces count for nothing in the length, so eight of them still leave too
        // short a name.
        QTest::newRow("name of 8 zero-width spaces")
            << QString(8, QChar(0x200B)) + QStringLiteral(";12;5;3")
            << Skip(PriceListSkip::ShortName);
        // Eight dots pass the length check but hold no letter or digit, so the reason is
        // NoLetters.
        QTest::newRow("name of dots")
            << QStringLiteral("........;12;5;3") << Skip(PriceListSkip::NoLetters);
        // The right-to-left override and the zero-width space vanish from the stored name, leaving
        // plain Amoxil syrup.
        QTest::newRow("override inside the name")
            << QStringLiteral("Amoxil\u202E syrup\u200B;12;5;3")
            << QStringLiteral("Amoxil syrup|12|5|3");
        // Each range row starts with Abcdefgh;, an 8-character name that passes, so only the
        // numbers decide. The discount must stay below 100: 99.99 passes, while 100, 1000 and a
        // value near the float maximum give BadDiscount. Price and quantity pass at exactly 100000
        // and 1000000 and fail one step above.
        for (const auto& r : ranges) {
            QTest::newRow(r.name) << QStringLiteral("Abcdefgh;") + QLatin1String(r.fields)
                                  << r.expected;
        }
    }
    void parseLine() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(Describe(ParsePriceListLine(line)), expected);
    }

    // The same two lines, ending in CR LF, are written three ways: as UTF-8, as UTF-8 behind a
    // byte order mark, and as windows-1256. Every form must read back to identical offers, so the
    // mark must not cling to the first name and the single-byte Arabic must be recognised.
    void fileEncodingsGiveTheSameLines() {
        QTemporaryDir dir;
        const QString text =
            QStringLiteral("بانادول اكسترا;30.75;12.5;9\r\nكونجستال اقراص,14,0,20\r\n");
        // The check fails the test where the Qt build has no windows-1256 encoder, since the third
        // form could not be written without it.
        QStringEncoder arabic("windows-1256");
        QVERIFY(arabic.isValid());
        const QByteArray encodings[] = {text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
                                        arabic.encode(text)};
        QStringList first;
        for (const QByteArray& bytes : encodings) {
            const QString path = dir.filePath(QStringLiteral("450.csv"));
            WriteFile(path, bytes);
            const auto read = ReadPriceList(path);
            QVERIFY(read);
            QStringList offers;
            // Slot 0 is never a line, so the two lines sit in slots 1 and 2.
            for (int slot = 1; slot <= 2; ++slot)
                offers.append(Describe(ParsePriceListLine(read->lineSlots.at(slot))));
            QCOMPARE(offers, (QStringList{QStringLiteral("بانادول اكسترا|30.75|12.5|9"),
                                          QStringLiteral("كونجستال اقراص|14|0|20")}));
        }
    }

    void fileFillsSlotsOneToFiveThousand() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("450.csv"));
        QVERIFY(!ReadPriceList(path));
        WriteFile(path, Numbered(5200).join(QLatin1Char('\n')).toUtf8());
        const auto read = ReadPriceList(path);
        QVERIFY(read);
        QCOMPARE(read->lineSlots.size(), kPriceListCapacity + 1);
        QVERIFY(read->lineSlots.at(0).isEmpty());
        QCOMPARE(read->lineSlots.at(1), QStringLiteral("line1"));
        QCOMPARE(read->lineSlots.at(5000), QStringLiteral("line5000"));
        QVERIFY(read->linesLeftOut);

        // Line ends after the last line are no lines left out; one more character is.
        const QByteArray full = Numbered(5000).join(QStringLiteral("\r\n")).toUtf8();
        for (const auto& [tail, leftOut] :
             {std::pair{"", false}, std::pair{"\r\n", false}, std::pair{"\r\n\r\n\n\r", false},
              std::pair{"\r\n\r\nx", true}}) {
            WriteFile(path, full + tail);
            const auto again = ReadPriceList(path);
            QVERIFY(again);
            QCOMPARE(again->lineSlots.at(5000), QStringLiteral("line5000"));
            QCOMPARE(again->linesLeftOut, leftOut);
        }
    }

    // CR, LF and CR LF each end a line, alone or mixed in one file.
    void everyLineEndEndsALine_data() {
        // The LF case has no final line end while the others do, yet all must yield the same three
        // offers and an empty fourth slot. A final line end therefore adds no line, and a lone CR
        // ends a line rather than staying in the text.
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray a = QStringLiteral("بانادول اكسترا;30;10;5").toUtf8();
        const QByteArray b = QByteArrayLiteral("Amoxicillin 500 caps;12.5;10;100");
        const QByteArray c = QByteArrayLiteral("Augmentin 1 gm tabs;55;12;7");
        QTest::newRow("CR") << a + "\r" + b + "\r" + c + "\r";
        QTest::newRow("LF") << a + "\n" + b + "\n" + c;
        QTest::newRow("CR LF") << a + "\r\n" + b + "\r\n" + c + "\r\n";
        QTest::newRow("mixed") << a + "\r" + b + "\r\n" + c + "\n";
    }
    void everyLineEndEndsALine() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("450.csv"));
        WriteFile(path, bytes);
        const auto read = ReadPriceList(path);
        QVERIFY(read);
        QStringList offers;
        for (int slot = 1; slot <= 4; ++slot)
            offers.append(Describe(ParsePriceListLine(read->lineSlots.at(slot))));
        QCOMPARE(offers, (QStringList{QStringLiteral("بانادول اكسترا|30|10|5"),
                                      QStringLiteral("Amoxicillin 500 caps|12.5|10|100"),
                                      QStringLiteral("Augmentin 1 gm tabs|55|12|7"),
                                      Skip(PriceListSkip::Empty)}));
        QVERIFY(!read->linesLeftOut);
    }

    // Of a line longer than any price-list line only its start is kept, cut at a whole
    // character: the file still reads as UTF-8 and the next line is whole.
    void aHugeLineKeepsItsStartAndTheFileItsEncoding() {
        // The leading x shifts the Arabic letters, two bytes each in UTF-8, to start at odd byte
        // offsets, so a cut after an even byte count would split a letter. The kept start must be
        // under 4096 characters and end in whole letters.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("450.csv"));
        const QString arabic = QStringLiteral("ب").repeated(100000);
        WriteFile(
            path,
            (QStringLiteral("x") + arabic + QStringLiteral("\nبانادول اكسترا;30;10;5")).toUtf8());
        const auto read = ReadPriceList(path);
        QVERIFY(read);
        QVERIFY(read->lineSlots.at(1).size() < 4096);
        QVERIFY(read->lineSlots.at(1).endsWith(QStringLiteral("بب")));
        QCOMPARE(Describe(ParsePriceListLine(read->lineSlots.at(2))),
                 QStringLiteral("بانادول اكسترا|30|10|5"));
    }

    // Only slots 1 and lastLine are filled, so the count follows the last filled slot. The rows
    // match lastLine / 100 + 1 capped at 50: 99 gives 1, 100 gives 2, 250 gives 3 and 4999 gives
    // 50, while 5000, which would give 51, stays at 50. An empty list still counts as one block.
    void filledBlocks_data() {
        QTest::addColumn<int>("lastLine");
        QTest::addColumn<int>("blocks");
        QTest::newRow("empty file") << 0 << 1;
        QTest::newRow("99 lines") << 99 << 1;
        QTest::newRow("100 lines") << 100 << 2;
        QTest::newRow("250 lines") << 250 << 3;
        QTest::newRow("4999 lines") << 4999 << 50;
        QTest::newRow("5000 lines") << 5000 << 50;
    }
    void filledBlocks() {
        QFETCH(int, lastLine);
        QFETCH(int, blocks);
        // kPriceListCapacity + 1 empty strings, the same size ReadPriceList returns.
        QStringList lineSlots(kPriceListCapacity + 1);
        if (lastLine > 0) {
            lineSlots[1] = QStringLiteral("x");
            lineSlots[lastLine] = QStringLiteral("x");
        }
        QCOMPARE(FilledBlockCount(lineSlots), blocks);
    }

    void uploadBlockReplacesOwnOffers_data() { AddBackendRows(EnforcedRow::With); }
    // Of the eight lines, two are written and five are skipped: the short name, the discount of
    // 1000, the name over 30 characters, the three-field line, and the earlier line of the drug
    // that is repeated later, counted as Superseded. The empty line is counted under no reason in
    // the total, which is why skippedTotal is 5.
    void uploadBlockReplacesOwnOffers() {
        RUKNA_TEST_DATABASE(db);
        InsertOffer(db, kOwnStore, QStringLiteral("بانادول اكسترا"), 20, 3);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء لا يذكره الملف"), 20, 3);
        InsertOffer(db, kOtherStore, QStringLiteral("بانادول اكسترا"), 21, 4);
        const QStringList block{
            QStringLiteral("بانادول اكسترا;30;10;5"),
            QString(),
            QStringLiteral("O'Brien's syrup;12.5;0;7"),
            QStringLiteral("قصير;1;1;1"),
            QStringLiteral("سيبروفلوكساسين الاوروبية 500مجم اقراص;30;10;5"),
            QStringLiteral("بانادول اكسترا;31;11;6"),
            QStringLiteral("ثلاثة حقول فقط;1;1"),
            QStringLiteral("خصم اكبر من المدى;20;1000;5"),
        };
        const BlockReport report =
            UploadPriceListBlock(db.as(OwnWarehouse()), OwnWarehouse(), block);
        QVERIFY(!report.failed);
        QCOMPARE(report.written, 2);
        QCOMPARE(report.skippedTotal(), 5);
        QCOMPARE(report.skipped.at(PriceListSkip::ShortName), 1);
        QCOMPARE(report.skipped.at(PriceListSkip::BadDiscount), 1);
        QCOMPARE(report.skipped.at(PriceListSkip::NameTooLong), 1);
        QCOMPARE(report.skipped.at(PriceListSkip::Superseded), 1);
        QCOMPARE(report.skipped.at(PriceListSkip::TooFewFields), 1);

        // The later line of a drug wins; uploaded rows keep the default date and minimum.
        QCOMPARE(Rows(QStringLiteral("SELECT drugname, price, diskout, quant, dates, minimum, "
                                     "storename, mohafaza, markaz FROM duzozedoopera "
                                     "WHERE storeid=? ORDER BY price"),
                      {kOwnStore}),
                 (QStringList{
                     QStringLiteral("O'Brien's syrup|12.5|0|7|1|1|مخزن النور|القاهرة|مدينة نصر"),
                     QStringLiteral("دواء لا يذكره الملف|20|5|3|1|7|مخزن النور|القاهرة|"),
                     QStringLiteral("بانادول اكسترا|31|11|6|1|1|مخزن النور|القاهرة|مدينة نصر")}));
        // Own rows the block does not name keep the fixture's date 1, minimum 7 and empty markaz,
        // and the other warehouse's row keeps price 21.
        QCOMPARE(
            Rows(QStringLiteral("SELECT price FROM duzozedoopera WHERE storeid=?"), {kOtherStore}),
            QStringList{QStringLiteral("21")});
        QVERIFY(db.errors.isEmpty());
        QCOMPARE(
            BlockReportText(101, report),
            QStringLiteral("السطور 101 الى 200: تم رفع 2 صنف، وتم تخطي 5 سطر (اقل من اربعة حقول 1، "
                           "اسم اقصر من 8 حروف 1، اسم اطول من 30 حرفا 1، خصم خارج المدى من 0 "
                           "الى اقل من 100 1، مكرر في سطر لاحق 1)"));
    }

    // The table re-created with a check is the database owner's, not the marketplace's.
    void refusedBlockWritesNothing_data() { AddBackendRows(); }
    // The second line's price of 5000 is refused, and the whole block goes with it. The valid
    // first line is not written either, written stays 0, one error is reported and the old price
    // 20 remains. The report text carries the failure phrase instead of counts.
    void refusedBlockWritesNothing() {
        RUKNA_TEST_DATABASE(db);
        RefusePricesFrom(db, 1000);
        InsertOffer(db, kOwnStore, QStringLiteral("بانادول اكسترا"), 20, 3);
        const BlockReport report = UploadPriceListBlock(
            db.as(OwnWarehouse()), OwnWarehouse(),
            {QStringLiteral("بانادول اكسترا;30;10;5"), QStringLiteral("كونجستال اقراص;5000;10;5")});
        QVERIFY(report.failed);
        QCOMPARE(report.written, 0);
        QCOMPARE(db.errors.size(), 1);
        QCOMPARE(Rows(QStringLiteral("SELECT drugname, price FROM duzozedoopera")),
                 QStringList{QStringLiteral("بانادول اكسترا|20")});
        QVERIFY(BlockReportText(1, report).contains(QStringLiteral("لم يتم رفع اي صنف")));
    }

    void blockWithoutOffersSendsNothing_data() { AddBackendRows(EnforcedRow::With); }
    void blockWithoutOffersSendsNothing() {
        RUKNA_TEST_DATABASE(db);
        const BlockReport report =
            UploadPriceListBlock(db.as(OwnWarehouse()), OwnWarehouse(), QStringList(100));
        QVERIFY(!report.failed);
        QCOMPARE(report.written, 0);
        QCOMPARE(report.skippedTotal(), 0);
        QCOMPARE(BlockReportText(1, report), QStringLiteral("السطور 1 الى 100: تم رفع 0 صنف"));
    }
};

RUKNA_TEST_MAIN(TestPriceList)
#include "test_price_list.moc"
