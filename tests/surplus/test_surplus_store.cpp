/*
 * Tests of the surplus store without widgets: expiry months and states, board orders, posting,
 * listing, reserving, deleting and the board code check. Most tests run once per backend from
 * TestBackends. Each store call gets a gateway from db.as(member) or db.asOperator, returns an
 * outcome or an optional, and reports failures through the gateway into db.errors. The last test
 * races two reservations on separate threads and connections against a PostgreSQL server, so that
 * they meet there.
 */
#include "data/acting_member.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "support/database_fixture.h"
#include "surplus/expiry.h"
#include "surplus/surplus_posting.h"
#include "surplus/surplus_store.h"
#include "util/number_text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A member as the screens make it from the logged-in account.
ActingMember Member(const QString& name, const QString& id) {
    // Goes through ActingMemberOf, so names and numbers are cleaned as for a real login. The tests
    // below show the name trimmed and a leading zero dropped from the number, as in " 0101 "
    // giving "101".
    AccountRecord account;
    account.storename = name;
    account.storeid = id;
    account.storetype = 1;
    account.mohafaza = QStringLiteral("القاهرة");
    account.markaz = QStringLiteral("مدينة نصر");
    return ActingMemberOf(account);
}

// Parameter order differs from the screens tests: the seller's name comes last and defaults to
// "seller".
void AddPosting(TestDatabase& db, const QString& id, const QString& drug,
                const QString& reservations = {},
                const QString& governorate = QStringLiteral("القاهرة"),
                const QString& markaz = QStringLiteral("m"),
                const QString& name = QStringLiteral("seller")) {
    db.exec(QStringLiteral("INSERT INTO duzozedorawakid (storeid, storename, drugname, mohafaza, "
                           "markaz, chating) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, name, drug, governorate, markaz, reservations});
}

// A reservation text of exactly the given length.
QString TextOfLength(int length) {
    // Two characters of "\r\n" and six of "  -  9" surround length - 8 letters, so
    // TextOfLength(100) holds 92 letters. The length must be at least 8.
    return QStringLiteral("\r\n") + QString(length - 8, QLatin1Char('n')) +
           QStringLiteral("  -  9");
}

// A posting as the board read it, with only the fields that reservation uses; its text may differ
// from the server's to mimic a stale board.
SurplusPosting Shown(const QString& id, const QString& drug, const QString& reservations) {
    SurplusPosting posting;
    posting.storeid = id;
    posting.drugname = drug;
    posting.chating = reservations;
    return posting;
}

// Postings of one district with known expiry months and dates, read back by member name.
void AddDatedPostings(TestDatabase& db) {
    // s5 has no expiry and a one-character date, s6 is written without a year's leading zero, and
    // s2 and s7 share both month and date, so ties and bad values are covered.
    const QStringList rows[] = {
        {u"s1"_s, u"2611"_s, u"261101"_s}, {u"s2"_s, u"2612"_s, u"261210"_s},
        {u"s3"_s, u"2703"_s, u"260901"_s}, {u"s4"_s, u"2704"_s, u"261212"_s},
        {u"s5"_s, u""_s, u"1"_s},          {u"s6"_s, u"501"_s, u"050101"_s},
        {u"s7"_s, u"2612"_s, u"261210"_s},
    };
    for (const QStringList& row : rows) {
        db.exec(u"INSERT INTO duzozedorawakid (storeid, storename, drugname, mohafaza, markaz, "
                "expire, datee) VALUES ('5', ?, 'drug', ?, 'm', ?, ?)"_s,
                {row.at(0), u"القاهرة"_s, row.at(1), row.at(2)});
    }
}

const QString kDrug = QStringLiteral("Panadol extra");
// Ten digits with no leading zero; a member numbered "0" + kSeller cleans to this and counts as
// the seller.
const QString kSeller = QStringLiteral("1011111111");

} // namespace

// Registers the enums so that QTest columns can carry them.
Q_DECLARE_METATYPE(PostOutcome)
Q_DECLARE_METATYPE(ReserveOutcome)
Q_DECLARE_METATYPE(ExpiryState)
Q_DECLARE_METATYPE(BoardOrder)

class TestSurplusStore : public QObject {
    Q_OBJECT
private slots:
    // From the year before today's to five years ahead, whatever today is.
    void expiryEntriesFollowTheYear_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The range always runs from January of the year before to December five years on: 2025
        // gives 2401 to 3012.
        QTest::newRow("autumn 2025") << QDate(2025, 11, 2) << u"2401"_s << u"3012"_s;
        QTest::newRow("first day of 2027") << QDate(2027, 1, 1) << u"2601"_s << u"3212"_s;
        QTest::newRow("last day of 2026") << QDate(2026, 12, 31) << u"2501"_s << u"3112"_s;
        QTest::newRow("early in a decade") << QDate(2030, 6, 1) << u"2901"_s << u"3512"_s;
    }
    void expiryEntriesFollowTheYear() {
        QFETCH(QDate, today);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList entries = ExpiryEntries(today);
        QCOMPARE(entries.size(), 7 * 12);
        QCOMPARE(entries.first(), first);
        // Index 11 is December of the first year and index 12 January of the next. That holds only
        // while the year prefix stays two digits.
        QCOMPARE(entries.at(11), first.left(2) + u"12"_s);
        QCOMPARE(entries.at(12), QString::number(first.left(2).toInt() + 1) + u"01"_s);
        QCOMPARE(entries.last(), last);
        // Entries are already in ascending text order and unique, so a sorted copy equals the list
        // and removes nothing.
        QStringList sorted = entries;
        sorted.sort();
        QCOMPARE(entries, sorted);
        QCOMPARE(sorted.removeDuplicates(), 0);
    }

    // Today is 13 December 2026.
    void expiryState_data() {
        QTest::addColumn<QString>("expire");
        QTest::addColumn<ExpiryState>("state");
        // Months before the current one are expired. The current month through three months ahead
        // (2612, 2701, 2703) are soon, and 2704 is later.
        QTest::newRow("last month") << u"2611"_s << ExpiryState::Expired;
        QTest::newRow("this month") << u"2612"_s << ExpiryState::Soon;
        QTest::newRow("next year's first") << u"2701"_s << ExpiryState::Soon;
        QTest::newRow("three months ahead") << u"2703"_s << ExpiryState::Soon;
        QTest::newRow("four months ahead") << u"2704"_s << ExpiryState::Later;
        // "501" reads as year 05, month 01, which is long past.
        QTest::newRow("a year without its zero") << u"501"_s << ExpiryState::Expired;
        // Blanks around a valid month are ignored. Out-of-range months, letters, fractions and
        // six-digit dates are all Unknown.
        QTest::newRow("spaces around") << u" 2702 "_s << ExpiryState::Soon;
        QTest::newRow("empty") << QString() << ExpiryState::Unknown;
        QTest::newRow("month 13") << u"2613"_s << ExpiryState::Unknown;
        QTest::newRow("month 0") << u"2700"_s << ExpiryState::Unknown;
        QTest::newRow("a letter") << u"27a1"_s << ExpiryState::Unknown;
        QTest::newRow("a fraction") << u"2701.5"_s << ExpiryState::Unknown;
        QTest::newRow("a full date") << u"270115"_s << ExpiryState::Unknown;
    }
    void expiryState() {
        QFETCH(QString, expire);
        QFETCH(ExpiryState, state);
        QCOMPARE(ExpiryStateOf(expire, QDate(2026, 12, 13)), state);
    }

    // The board's orders of postings read from each backend.
    void boardOrders_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<BoardOrder>("order");
        QTest::addColumn<QStringList>("members");
        for (const QString& backend : TestBackends(EnforcedRow::With)) {
            // All seven share one district, so the server's name order s1..s7 is shown reversed.
            QTest::addRow("%s, as read", qPrintable(backend))
                << backend << BoardOrder::AsRead
                << QStringList{u"s7"_s, u"s6"_s, u"s5"_s, u"s4"_s, u"s3"_s, u"s2"_s, u"s1"_s};
            // Equal months keep the board's order (s7 above s2); no month goes last.
            QTest::addRow("%s, by expiry", qPrintable(backend))
                << backend << BoardOrder::ByExpiry
                << QStringList{u"s6"_s, u"s1"_s, u"s7"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"s5"_s};
            // By date, newest first: s4 261212, then s7 and s2 tied on 261210 in board order, then
            // s1, s3, s6 (050101), and s5, whose "1" is not a date, last.
            QTest::addRow("%s, newest first", qPrintable(backend))
                << backend << BoardOrder::NewestFirst
                << QStringList{u"s4"_s, u"s7"_s, u"s2"_s, u"s1"_s, u"s3"_s, u"s6"_s, u"s5"_s};
        }
    }
    void boardOrders() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(BoardOrder, order);
        QFETCH(QStringList, members);
        AddDatedPostings(db);
        const ActingMember member = Member(u"x"_s, u"7"_s);
        // The member is in Cairo like every seeded posting, so all seven come back.
        const auto board = ListSurplus(db.as(member), member);
        QVERIFY(board);
        QStringList shown;
        for (const SurplusPosting& posting : ShownOrder(*board, order))
            shown.append(posting.storename);
        QCOMPARE(shown, members);
        QVERIFY(db.errors.isEmpty());
    }

    // The cases show the rules. The trimmed name needs 5 to 70 characters and more than blanks or
    // dots, and a month must be chosen. Quantity is read from its leading number and must be above
    // 0 and at most 1,000,000. Price must be above zero and at most 100,000; a comma ends the
    // number, so "12,75" stores 12.
    void posting_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("drug");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<PostOutcome>("outcome");
        QTest::addColumn<QString>("storedQuantity");
        QTest::addColumn<QString>("storedPrice");
        struct Case {
            const char* name;
            QString drug, expiry, quantity, price;
            PostOutcome outcome;
            // When a case is refused, both stored values stay empty and are never checked.
            QString storedQuantity{}, storedPrice{}; // empty: nothing stored
        };
        const QString ok = QStringLiteral("Augmentin");
        const QList<Case> cases = {
            {"name of 4 refused", u"  Abcd "_s, u"1801"_s, u"5"_s, u"10"_s, PostOutcome::Refused},
            {"name of 5 accepted", u" Abcde "_s, u"1801"_s, u"5"_s, u"10"_s, PostOutcome::Stored,
             u"5"_s, u"10"_s},
            {"quote kept", QStringLiteral("O'Neil drops"), u"2612"_s, u"1"_s, u"3"_s,
             PostOutcome::Stored, u"1"_s, u"3"_s},
            {"no expiry", ok, u""_s, u"5"_s, u"10"_s, PostOutcome::Refused},
            {"empty quantity", ok, u"1801"_s, u""_s, u"10"_s, PostOutcome::Refused},
            {"zero quantity", ok, u"1801"_s, u"0"_s, u"10"_s, PostOutcome::Refused},
            {"negative quantity", ok, u"1801"_s, u"-3"_s, u"10"_s, PostOutcome::Refused},
            {"quantity with words", ok, u"1801"_s, u"12 علبة"_s, u"10"_s, PostOutcome::Stored,
             u"12"_s, u"10"_s},
            {"zero price", ok, u"1801"_s, u"5"_s, u"abc"_s, PostOutcome::Refused},
            {"decimal point price", ok, u"1801"_s, u"5"_s, u"12.5"_s, PostOutcome::Stored, u"5"_s,
             u"12.5"_s},
            {"decimal comma price", ok, u"1801"_s, u"5"_s, u"12,75"_s, PostOutcome::Stored, u"5"_s,
             u"12"_s},
            {"name of no-break spaces", QString(9, QChar(0xA0)), u"1801"_s, u"5"_s, u"10"_s,
             PostOutcome::Refused},
            {"name of dots", u"......"_s, u"1801"_s, u"5"_s, u"10"_s, PostOutcome::Refused},
            {"price 99999.5", ok, u"1801"_s, u"999999"_s, u"99999.5"_s, PostOutcome::Stored,
             u"999999"_s, u"99999.5"_s},
            {"price above 100000", ok, u"1801"_s, u"5"_s, u"100001"_s, PostOutcome::Refused},
            {"quantity above a million", ok, u"1801"_s, u"1000001"_s, u"10"_s,
             PostOutcome::Refused},
            {"name of 70", QString(70, QLatin1Char('d')), u"1801"_s, u"5"_s, u"10"_s,
             PostOutcome::Stored, u"5"_s, u"10"_s},
            {"name of 71", QString(71, QLatin1Char('d')), u"1801"_s, u"5"_s, u"10"_s,
             PostOutcome::TooLong},
        };
        // Every case runs on every backend, so their outcomes must agree.
        for (const QString& backend : TestBackends(EnforcedRow::With)) {
            for (const Case& c : cases) {
                QTest::addRow("%s: %s", qPrintable(backend), c.name)
                    << backend << c.drug << c.expiry << c.quantity << c.price << c.outcome
                    << c.storedQuantity << c.storedPrice;
            }
        }
    }
    void posting() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(QString, drug);
        QFETCH(QString, expiry);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(PostOutcome, outcome);
        QFETCH(QString, storedQuantity);
        QFETCH(QString, storedPrice);
        const ActingMember member =
            Member(QStringLiteral(" صيدلية النور "), QStringLiteral("01012345678"));
        // A fixed posting time makes the stored date "240307" (yymmdd of 7 March 2024).
        const QDateTime when(QDate(2024, 3, 7), QTime(9, 5));
        QCOMPARE(PostSurplus(db.as(member), member, {drug, expiry, quantity, price}, when),
                 outcome);
        const QString count = db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedorawakid"));
        // Refused and too-long postings must leave the table empty.
        if (outcome != PostOutcome::Stored) {
            QCOMPARE(count, QStringLiteral("0"));
            return;
        }
        QCOMPARE(count, QStringLiteral("1"));
        const QString row = QStringLiteral("SELECT %1 FROM duzozedorawakid");
        const auto field = [&](const char* column) {
            return db.value(row.arg(QString::fromLatin1(column)));
        };
        QCOMPARE(field("drugname"), drug.trimmed());
        // Read back as numbers, so a backend may store them in its own numeric form.
        QCOMPARE(ReadNumber(field("quant")), ReadNumber(storedQuantity));
        QCOMPARE(ReadNumber(field("price")), ReadNumber(storedPrice));
        QCOMPARE(field("expire"), expiry);
        // Stored under the cleaned account: the leading zero is dropped from the number and the
        // name is trimmed.
        QCOMPARE(field("storeid"), QStringLiteral("1012345678"));
        QCOMPARE(field("storename"), QStringLiteral("صيدلية النور"));
        QCOMPARE(field("mohafaza"), member.governorate);
        QCOMPARE(field("markaz"), member.district);
        QCOMPARE(field("datee"), QStringLiteral("240307"));
        QCOMPARE(field("chating"), QString());
        QVERIFY(db.errors.isEmpty());
    }

    void boardListsTheGovernorateByDistrictThenName_data() { AddBackendRows(EnforcedRow::With); }
    void boardListsTheGovernorateByDistrictThenName() {
        RUKNA_TEST_DATABASE(db);
        const QString cairo = QStringLiteral("القاهرة");
        // The Giza posting stays off the Cairo board. The rest come back by district (a before b),
        // then by name (y before z).
        AddPosting(db, QStringLiteral("3"), QStringLiteral("drug c"), {}, cairo,
                   QStringLiteral("b"), QStringLiteral("x"));
        AddPosting(db, QStringLiteral("1"), QStringLiteral("drug a"), {}, cairo,
                   QStringLiteral("a"), QStringLiteral("y"));
        AddPosting(db, QStringLiteral("9"), QStringLiteral("elsewhere"), {},
                   QStringLiteral("الجيزة"));
        AddPosting(db, QStringLiteral("2"), QStringLiteral("drug b"),
                   QStringLiteral("\r\nAli  -  5"), cairo, QStringLiteral("a"),
                   QStringLiteral("z"));
        // The board is of the acting member's governorate.
        const ActingMember member = Member(QStringLiteral("x"), QStringLiteral("7"));
        const auto board = ListSurplus(db.as(member), member);
        QVERIFY(board);
        QStringList drugs;
        for (const SurplusPosting& posting : *board)
            drugs.append(posting.drugname);
        QCOMPARE(drugs, (QStringList{QStringLiteral("drug a"), QStringLiteral("drug b"),
                                     QStringLiteral("drug c")}));
        QCOMPARE(board->at(1).chating, QStringLiteral("\r\nAli  -  5"));
        QCOMPARE(board->at(1).storeid, QStringLiteral("2"));
        // This test's helper inserts no quantity, so the row keeps the table's default.
        QCOMPARE(board->at(0).quant, QStringLiteral("1")); // the column default
        QVERIFY(db.errors.isEmpty());
    }

    // serverText: what the posting holds; shownText: what the board read earlier.
    void reservation_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("serverText");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<ReserveOutcome>("outcome");
        struct Case {
            const char* name;
            QString serverText, shownText, memberName, memberId;
            ReserveOutcome outcome;
        };
        const QString ali = QStringLiteral("\r\nAli  -  2");
        // Matching is on whole account numbers: 12 and 23 are not 2, and a name that contains
        // another's does not count. The same number under a new name is still a duplicate.
        // Wildcard characters in a name are stored as given.
        const QList<Case> cases = {
            {"first reservation", u""_s, u""_s, u"Ali"_s, u"2"_s, ReserveOutcome::Reserved},
            {"already reserved by number", ali, ali, u"Ali"_s, u"2"_s,
             ReserveOutcome::AlreadyReserved},
            {"same number under a new name", ali, ali, u"Ali Co"_s, u"2"_s,
             ReserveOutcome::AlreadyReserved},
            {"name part of another's", u"\r\nAli Pharmacy  -  3"_s, u"\r\nAli Pharmacy  -  3"_s,
             u"Ali"_s, u"2"_s, ReserveOutcome::Reserved},
            {"number ends another's", u"\r\nX  -  12"_s, u"\r\nX  -  12"_s, u"Y"_s, u"2"_s,
             ReserveOutcome::Reserved},
            {"number starts another's", u"\r\nX  -  23\r\nZ  -  4"_s, u"\r\nX  -  23\r\nZ  -  4"_s,
             u"Y"_s, u"2"_s, ReserveOutcome::Reserved},
            {"empty name", ali, ali, u""_s, u"7"_s, ReserveOutcome::Reserved},
            {"wildcards in the name", u""_s, u""_s, u"50%_[x]*"_s, u"7"_s,
             ReserveOutcome::Reserved},
            {"exactly 100 characters", TextOfLength(100), TextOfLength(100), u"Y"_s, u"2"_s,
             ReserveOutcome::Reserved},
            {"101 characters", TextOfLength(101), TextOfLength(101), u"Y"_s, u"2"_s,
             ReserveOutcome::Full},
            {"own posting", u""_s, u""_s, u"Me"_s, u"0"_s + kSeller, ReserveOutcome::OwnPosting},
            {"reserved meanwhile", ali, u""_s, u"Ali"_s, u"2"_s, ReserveOutcome::AlreadyReserved},
            {"full meanwhile", TextOfLength(101), TextOfLength(100), u"Y"_s, u"2"_s,
             ReserveOutcome::Full},
        };
        for (const QString& backend : TestBackends(EnforcedRow::With)) {
            for (const Case& c : cases) {
                QTest::addRow("%s: %s", qPrintable(backend), c.name)
                    << backend << c.serverText << c.shownText << c.memberName << c.memberId
                    << c.outcome;
            }
        }
    }
    void reservation() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(QString, serverText);
        QFETCH(QString, shownText);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(ReserveOutcome, outcome);
        AddPosting(db, kSeller, kDrug, serverText);
        const ActingMember member = Member(name, id);
        QCOMPARE(ReserveSurplus(db.as(member), member, Shown(kSeller, kDrug, shownText)), outcome);
        // Only a Reserved outcome changes the text, by appending exactly one entry to the server's
        // text.
        const QString expected = outcome == ReserveOutcome::Reserved
                                     ? serverText + ReservationEntry(member)
                                     : serverText;
        QCOMPARE(db.value(QStringLiteral("SELECT chating FROM duzozedorawakid")), expected);
        QVERIFY(db.errors.isEmpty());
    }

    // The entry carries the account's name and number as cleaned for every stored row.
    void reservationEntryFormat() {
        // The name is trimmed but keeps its inner double space, and the number loses its leading
        // zero: "0101" becomes 101.
        QCOMPARE(ReservationEntry(Member(QStringLiteral("  صيدلية  "), QStringLiteral(" 0101 "))),
                 QStringLiteral("\r\nصيدلية  -  101"));
    }

    // A failure is reported once, by the gateway: the store only hands back no result.
    void failuresReportedOnce_data() { AddBackendRows(EnforcedRow::With); }
    void failuresReportedOnce() {
        RUKNA_TEST_DATABASE(db);
        // Without the table every call fails. Each adds exactly one gateway error, and the store
        // itself reports nothing, so the count climbs 1, 2, 4.
        db.exec(QStringLiteral("DROP TABLE duzozedorawakid"));
        const ActingMember member = Member(QStringLiteral("Ali"), QStringLiteral("2"));
        QVERIFY(!ListSurplus(db.as(member), member));
        QCOMPARE(db.errors.size(), 1);
        QCOMPARE(ReserveSurplus(db.as(member), member, Shown(kSeller, kDrug, {})),
                 ReserveOutcome::Failed);
        QCOMPARE(db.errors.size(), 2);
        QVERIFY(!DeleteOwnSurplus(db.as(member), member, kDrug));
        QVERIFY(!DeleteSurplusEverywhere(db.asOperator(TestOperator()), kDrug));
        QCOMPARE(db.errors.size(), 4);
    }

    void emptyRowAndDeletedPostingChangeNothing_data() { AddBackendRows(EnforcedRow::With); }
    void emptyRowAndDeletedPostingChangeNothing() {
        RUKNA_TEST_DATABASE(db);
        AddPosting(db, kSeller, kDrug);
        const ActingMember member = Member(QStringLiteral("Ali"), QStringLiteral("2"));
        // A blank number with a blank drug is EmptyRow, decided without changing the table. A drug
        // no longer on the server is Gone. Neither touches the existing posting's text.
        QCOMPARE(ReserveSurplus(db.as(member), member, Shown({}, QStringLiteral("   "), {})),
                 ReserveOutcome::EmptyRow);
        QCOMPARE(
            ReserveSurplus(db.as(member), member, Shown(kSeller, QStringLiteral("Gone drug"), {})),
            ReserveOutcome::Gone);
        QCOMPARE(db.value(QStringLiteral("SELECT chating FROM duzozedorawakid")), QString());
        QVERIFY(db.errors.isEmpty());
    }

    // The same drug posted twice by one member: one reservation and one delete reach both
    // rows, and nothing of another member's posting of that drug.
    void reservationAndDeleteReachEveryPostingOfTheMember_data() {
        AddBackendRows(EnforcedRow::With);
    }
    void reservationAndDeleteReachEveryPostingOfTheMember() {
        RUKNA_TEST_DATABASE(db);
        const QString other = QStringLiteral("1022222222");
        AddPosting(db, kSeller, kDrug);
        AddPosting(db, kSeller, kDrug);
        AddPosting(db, other, kDrug, {}, QStringLiteral("القاهرة"), QStringLiteral("m"),
                   QStringLiteral("seller"));
        AddPosting(db, kSeller, QStringLiteral("Another drug"));
        const ActingMember buyer = Member(QStringLiteral("Ali"), QStringLiteral("2"));
        // One reservation reaches both of the seller's postings of the drug, but not the other
        // member's posting of it.
        QCOMPARE(ReserveSurplus(db.as(buyer), buyer, Shown(kSeller, kDrug, {})),
                 ReserveOutcome::Reserved);
        const QString reservedRows = QStringLiteral(
            "SELECT storeid FROM duzozedorawakid WHERE chating <> '' ORDER BY storeid");
        QCOMPARE(db.column(reservedRows), (QStringList{kSeller, kSeller}));

        // Another member's delete of the drug removes nothing of the seller's.
        const ActingMember otherMember = Member(QStringLiteral("x"), other);
        // Another member's delete of the same drug succeeds but touches only their own row, so the
        // seller keeps all three.
        QVERIFY(DeleteOwnSurplus(db.as(otherMember), otherMember, kDrug));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedorawakid WHERE storeid = ?"),
                          {kSeller}),
                 QStringLiteral("3"));
        const ActingMember seller = Member(QStringLiteral("seller"), QStringLiteral("0") + kSeller);
        // The seller's login carries a leading zero, which cleans to kSeller, so both postings of
        // the drug go and "Another drug" stays.
        QVERIFY(DeleteOwnSurplus(db.as(seller), seller, kDrug));
        QCOMPARE(db.column(QStringLiteral("SELECT drugname FROM duzozedorawakid WHERE storeid = ?"),
                           {kSeller}),
                 (QStringList{QStringLiteral("Another drug")}));

        AddPosting(db, QStringLiteral("5"), QStringLiteral("Another drug"), {},
                   QStringLiteral("الجيزة"));
        // The operator's delete removes the drug in every governorate, including the Giza row just
        // added, leaving the table empty.
        QVERIFY(
            DeleteSurplusEverywhere(db.asOperator(TestOperator()), QStringLiteral("Another drug")));
        QCOMPARE(db.column(QStringLiteral("SELECT drugname FROM duzozedorawakid")),
                 (QStringList{}));
        QVERIFY(db.errors.isEmpty());
    }

    void boardCode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("admitted");
        // The typed answer is trimmed before comparing. An empty code admits nothing, not even an
        // empty answer or "0".
        QTest::newRow("the code") << u"123456789"_s << u"123456789"_s << true;
        QTest::newRow("blanks around") << u" 123456789 "_s << u"123456789"_s << true;
        QTest::newRow("wrong code") << u"123456788"_s << u"123456789"_s << false;
        QTest::newRow("empty code, empty answer") << u""_s << u""_s << false;
        QTest::newRow("empty code, zero") << u"0"_s << u""_s << false;
        QTest::newRow("cancel never matches") << u"16711935"_s << u"16711935"_s << false;
    }
    void boardCode() {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(bool, admitted);
        QCOMPARE(IsBoardCode(typed, code), admitted);
    }

    // Two members reserve the same posting from boards loaded before either reserved,
    // their statements queued behind a third session's lock so that they meet on the server.
    void concurrentReservationsOnPostgres_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<int>("reserved");
        // With an empty start both entries fit. With 95 characters, the first entry (11 or 12
        // characters) takes the text past 100, so the second finds it full.
        for (const char* backend : {"postgres", "enforced-postgres"}) {
            QTest::addRow("%s: both land", backend)
                << QString::fromLatin1(backend) << QString() << 2;
            QTest::addRow("%s: the second finds it full", backend)
                << QString::fromLatin1(backend) << TextOfLength(95) << 1;
        }
    }
    void concurrentReservationsOnPostgres() {
        // Both members reserve from the same shown posting, as if their boards were loaded before
        // either acted.
        RUKNA_TEST_DATABASE(db);
        QFETCH(QString, startText);
        QFETCH(int, reserved);
        AddPosting(db, kSeller, kDrug, startText);
        const SurplusPosting shown = Shown(kSeller, kDrug, startText);
        const ActingMember members[] = {Member(QStringLiteral("Ali"), QStringLiteral("2")),
                                        Member(QStringLiteral("Omar"), QStringLiteral("3"))};
        const ConnectionSettings logins[] = {db.loginOf(members[0]), db.loginOf(members[1])};
        ReserveOutcome outcomes[2] = {ReserveOutcome::Failed, ReserveOutcome::Failed};
        std::mutex errorsLock;
        QStringList errors;
        // Each racer opens its own gateway with its member's login and connection name, because
        // the connections are used on other threads. Errors go into a list shared between threads,
        // guarded by the mutex.
        const auto race = [&](int i) {
            Gateway gateway(logins[i], QStringLiteral("racer%1").arg(i));
            gateway.setErrorSink([&](const QString& error) {
                const std::lock_guard lock(errorsLock);
                errors.append(error);
            });
            outcomes[i] = ReserveSurplus(gateway, members[i], shown);
        };
        std::vector<std::thread> racers;
        Gateway holder(db.settings(), QStringLiteral("holder"));
        // The holder locks the posting row first, so both racers' statements queue behind it.
        // pg_stat_activity is polled every 20 ms, for at most 20 seconds, until two sessions are
        // waiting on a lock. Returning true commits the transaction and releases both racers
        // together.
        const auto held = holder.transaction([&](Transaction& tx) {
            if (!tx.select(QStringLiteral("SELECT chating FROM duzozedorawakid FOR UPDATE")))
                return false;
            for (int i = 0; i < 2; ++i)
                racers.emplace_back(race, i);
            const QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired() &&
                   db.value(QStringLiteral(
                       "SELECT COUNT(*) FROM pg_stat_activity WHERE "
                       "datname = current_database() AND wait_event_type = 'Lock'")) !=
                       QLatin1String("2"))
                QThread::msleep(20);
            return !deadline.hasExpired();
        });
        // Joined only after the holder's transaction ends, since the racers cannot finish while it
        // holds the lock.
        for (std::thread& racer : racers)
            racer.join();
        QCOMPARE(held, Gateway::Outcome::Committed);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));

        const QString text = db.value(QStringLiteral("SELECT chating FROM duzozedorawakid"));
        int landed = 0;
        // Each member's entry appears exactly when its outcome is Reserved. Otherwise the outcome
        // must be Full, so a lost or overwritten reservation fails here.
        for (int i = 0; i < 2; ++i) {
            const bool inText = text.contains(ReservationEntry(members[i]));
            QCOMPARE(inText, outcomes[i] == ReserveOutcome::Reserved);
            if (!inText)
                QCOMPARE(outcomes[i], ReserveOutcome::Full);
            landed += inText;
        }
        QCOMPARE(landed, reserved);
        // Whatever landed was appended whole to the text as it started.
        QString landedEntries;
        for (int i = 0; i < 2; ++i) {
            if (outcomes[i] == ReserveOutcome::Reserved)
                landedEntries += ReservationEntry(members[i]);
        }
        // The final text must be the start text followed by the landed entries whole, with nothing
        // lost or cut.
        QCOMPARE(text.size(), startText.size() + landedEntries.size());
        QVERIFY(text.startsWith(startText));
    }
};

// Without widgets, so that the racing threads open their connections freely.
int main(int argc, char* argv[]) {
    // QCoreApplication, not a widget application, so no widget machinery is set up.
    QCoreApplication app(argc, argv);
    TestSurplusStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_surplus_store.moc"
