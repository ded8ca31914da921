/*
 * Checks the purchasing stores: offer search, order placement, basket and delivery lines, savings,
 * purchase history and how failures are reported, run once for each backend row that
 * AddBackendRows adds. Each database test seeds rows with InsertOffer, InsertOrder or a
 * RunTransaction. It then calls the store functions with db.as(Pharmacy()) and Pharmacy(), reads
 * duzozedobuy and duzozedoopera back through db.value and db.column, and ends with db.errors still
 * empty. Offers live in duzozedoopera; basket and order lines, stamped or not, live in
 * duzozedobuy, and both search and ordering read the reserved stock from there.
 */
#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/basket_store.h"
#include "purchasing/marketplace_rows.h"
#include "purchasing/offer_search.h"
#include "purchasing/order_placement.h"
#include "purchasing/purchase_history.h"
#include "support/search_spellings.h"
#include "support/test_main.h"
#include "util/number_text.h"

#include <algorithm>

namespace {

const QString kCairo = QStringLiteral("القاهرة");
// The order time of most PlaceOrder calls; its date and time come back as the six-digit datee and
// the twelve-digit dateelong text of the stored line.
const QDateTime kNoon(QDate(2024, 5, 1), QTime(12, 30, 15));

// Member 1001 by default. Tests pass another number to stand for a different pharmacy, and lines
// are matched to a member by that number rather than by name.
ActingMember Pharmacy(const QString& number = QStringLiteral("1001"),
                      const QString& name = QStringLiteral("صيدلية النور")) {
    return ActingMember{number, name, kCairo, QStringLiteral("مصر الجديدة"), 1};
}

// The fourth and fifth fields are discount 12.5 and price 20, the terms the offers are inserted
// with, so the terms check passes unless a test changes them. The warehouse name is built from its
// number.
OrderRequest Request(const QString& drug, double quantity,
                     const QString& warehouse = QStringLiteral("2001")) {
    return OrderRequest{QStringLiteral("مخزن ") + warehouse, warehouse, drug, 12.5, 20, quantity};
}

// Sorted so that cases compare whatever order the search returns. QString sorting goes by code
// point, so upper-case Latin names sort before lower-case ones.
QStringList Names(const std::vector<FoundOffer>& offers) {
    QStringList names;
    for (const FoundOffer& offer : offers)
        names.append(offer.drugname);
    names.sort();
    return names;
}

} // namespace

class TestPurchasingStores : public QObject {
    Q_OBJECT
private slots:
    // Each space becomes % and the whole is wrapped in %% at both ends, so a leading space gives
    // the three % before a.
    void searchPattern() {
        QCOMPARE(SearchPattern(QStringLiteral("بانادول اكسترا")),
                 QStringLiteral("%%بانادول%اكسترا%%"));
        QCOMPARE(SearchPattern(QStringLiteral(" a")), QStringLiteral("%%%a%%"));
        // Folded, with the wildcards and the escape character as typed.
        QCOMPARE(SearchPattern(QStringLiteral("أمـوكسِيل_ة%٥!B")),
                 QStringLiteral("%%اموكسيل_ه%5!!b%%"));
    }

    void searchMatchesWordsInOrderIgnoringCase_data() { AddBackendRows(EnforcedRow::With); }
    // The typed words must appear in the same order, letters match regardless of case, and _
    // stands for any one letter. PAN EXT fits PANADOL Extra because each word may be part of a
    // longer one; p_nadol n leaves it out because no n follows there. An empty search returns no
    // offers rather than every row.
    void searchMatchesWordsInOrderIgnoringCase() {
        RUKNA_TEST_DATABASE(db);
        for (const char* name :
             {"بانادول اكسترا اقراص", "PANADOL Extra", "panadol night", "كونجستال"})
            InsertOffer(db, OfferRow{QString::fromUtf8(name)});
        struct Case {
            const char* typed;
            QStringList found;
        };
        const Case cases[] = {
            {"بانادول اكسترا", {QStringLiteral("بانادول اكسترا اقراص")}},
            {"اكسترا بانادول", {}},
            {"panadol", {QStringLiteral("PANADOL Extra"), QStringLiteral("panadol night")}},
            {"PAN EXT", {QStringLiteral("PANADOL Extra")}},
            {"p_nadol n", {QStringLiteral("panadol night")}},
            {"", {}},
        };
        for (const Case& c : cases) {
            // A false result would mean a failed query; finding nothing is an empty list.
            const auto offers =
                SearchOffers(db.as(Pharmacy()), Pharmacy(), QString::fromUtf8(c.typed));
            QVERIFY(offers);
            QCOMPARE(Names(*offers), c.found);
        }
        QVERIFY(db.errors.isEmpty());
    }

    void searchFindsEverySpelling_data() { AddBackendRows(EnforcedRow::With); }
    void searchFindsEverySpelling() {
        RUKNA_TEST_DATABASE(db);
        for (const QString& name : SpellingNames())
            InsertOffer(db, OfferRow{name});
        // The shared spelling cases and the pattern-only ones run against the same stored names;
        // QVERIFY2 prints the typed text of a failing case.
        std::vector<SpellingCase> cases = SpellingCases();
        for (const SpellingCase& c : LikeSpellingCases())
            cases.push_back(c);
        for (const SpellingCase& c : cases) {
            const auto offers = SearchOffers(db.as(Pharmacy()), Pharmacy(), c.typed);
            QVERIFY(offers);
            QVERIFY2(Names(*offers) == c.found, qPrintable(c.typed));
        }
        // The stored names come back as they were written.
        const auto offers = SearchOffers(db.as(Pharmacy()), Pharmacy(), QStringLiteral("اموكسيل"));
        // The folded spelling still returns the third stored name exactly as inserted, so folding
        // applies only to the comparison.
        QVERIFY(offers && Names(*offers).contains(SpellingNames().at(2)));
        QVERIFY(db.errors.isEmpty());
    }

    void searchShowsOwnGovernorateWithReservedSums_data() { AddBackendRows(EnforcedRow::With); }
    void searchShowsOwnGovernorateWithReservedSums() {
        RUKNA_TEST_DATABASE(db);
        const QString drug = QStringLiteral("اوجمنتين 1 جم");
        InsertOffer(db, OfferRow{drug, 55, 12, QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
                                 kCairo, 300});
        InsertOffer(db, OfferRow{drug, 55, 14, QStringLiteral("2002"),
                                 QStringLiteral("مخزن الشفاء"), kCairo, 40});
        InsertOffer(db, OfferRow{drug, 55, 30, QStringLiteral("2003"),
                                 QStringLiteral("مخزن الجيزة"), QStringLiteral("الجيزة"), 90});
        // Lines of every pharmacy and every state count for the warehouse they address.
        InsertOrder(db, OrderRow{drug, 5});
        InsertOrder(db, OrderRow{drug, 7, QStringLiteral("1002")});
        InsertOrder(db, OrderRow{drug, 11, QStringLiteral("1003"), QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("x"),
                                 QStringLiteral("240430101010")});
        InsertOrder(db, OrderRow{QStringLiteral("اوجمنتين 625"), 100});
        InsertOrder(db, OrderRow{drug, 3, QStringLiteral("1001"), QStringLiteral("2003")});

        // Only the two offers in the member's governorate come back, best discount first: 2002 at
        // 14 before 2001 at 12. Reserved for 2001 is 5 + 7 + 11 = 23. The 100 of a different drug
        // the search word also fits and the 3 addressed to 2003 are left out, and 2002 has no
        // lines, so its reserved is 0. Reserved, quant and discount come back as text.
        const auto offers = SearchOffers(db.as(Pharmacy()), Pharmacy(), QStringLiteral("اوجمنتين"));
        QVERIFY(offers);
        QCOMPARE(offers->size(), std::size_t(2));
        QCOMPARE(offers->at(0).storeid, QStringLiteral("2002"));
        QCOMPARE(offers->at(0).reserved, QStringLiteral("0"));
        QCOMPARE(offers->at(0).quant, QStringLiteral("40"));
        QCOMPARE(offers->at(0).diskout, QStringLiteral("14"));
        QCOMPARE(offers->at(1).storeid, QStringLiteral("2001"));
        QCOMPARE(offers->at(1).storename, QStringLiteral("مخزن الامل"));
        QCOMPARE(offers->at(1).reserved, QStringLiteral("23"));
        QCOMPARE(offers->at(1).dates, QStringLiteral("240501"));
        QVERIFY(db.errors.isEmpty());
    }

    void searchKeepsTheFiftyBestDiscounts_data() { AddBackendRows(EnforcedRow::With); }
    void searchKeepsTheFiftyBestDiscounts() {
        RUKNA_TEST_DATABASE(db);
        QVERIFY(RunTransaction([](Transaction& tx) {
                    bool ok = true;
                    // Discounts are (i × 37) mod 61 for i = 1 to 60. Since 61 is prime, these are
                    // 1 to 60, each exactly once, so the best fifty are 11 to 60 and the stores
                    // are 3001 to 3060.
                    for (int i = 1; i <= 60; ++i) {
                        ok = ok && tx.execute(QStringLiteral(
                                                  "INSERT INTO duzozedoopera (drugname, storeid, "
                                                  "diskout, mohafaza) VALUES (?, ?, ?, ?)"),
                                              {QStringLiteral("فولتارين"),
                                               QString::number(3000 + i), (i * 37) % 61, kCairo});
                    }
                    // ok short-circuits the remaining inserts after a failure, and the false
                    // result fails the Committed check.
                    return ok;
                }) == Gateway::Outcome::Committed);
        const auto offers = SearchOffers(db.as(Pharmacy()), Pharmacy(), QStringLiteral("فولتارين"));
        QVERIFY(offers);
        // Fifty distinct values running from 11 to 60 can only be the fifty highest discounts, so
        // the cut keeps the best rather than the first rows.
        QCOMPARE(offers->size(), std::size_t(kOfferSearchLimit));
        std::vector<double> discounts;
        for (const FoundOffer& offer : *offers)
            discounts.push_back(offer.diskout.toDouble());
        std::sort(discounts.begin(), discounts.end());
        QCOMPARE(discounts.front(), 11.0);
        QCOMPARE(discounts.back(), 60.0);
    }

    // Each backend gets three rows pairing a quantity with whether it should be placed.
    void stockCheckCountsEveryOtherLine_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("placed");
        for (const QString& backend : TestBackends(EnforcedRow::With)) {
            QTest::addRow("%s: 10 of the last 10", qPrintable(backend)) << backend << 10.0 << true;
            QTest::addRow("%s: 11 of the last 10", qPrintable(backend)) << backend << 11.0 << false;
            QTest::addRow("%s: 9.5", qPrintable(backend)) << backend << 9.5 << true;
        }
    }
    void stockCheckCountsEveryOtherLine() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(double, quantity);
        QFETCH(bool, placed);
        // Stock 100 at 2001, less the other pharmacy's 50 and our stamped 40, leaves 10. Our 70 is
        // addressed to 2009 and does not count. So 10 and 9.5 fit and 11 is ShortStock.
        const QString drug = QStringLiteral("كونكور 5");
        InsertOffer(db, OfferRow{drug, 20, 12.5, QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), kCairo, 100});
        // 90 reserved: another pharmacy's basket, a prepared line, and one of ours elsewhere.
        InsertOrder(db, OrderRow{drug, 50, QStringLiteral("1002")});
        InsertOrder(db, OrderRow{drug, 40, QStringLiteral("1001"), QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("240430101010")});
        InsertOrder(db, OrderRow{drug, 70, QStringLiteral("1001"), QStringLiteral("2009")});

        const auto outcome =
            PlaceOrder(db.as(Pharmacy()), Pharmacy(), Request(drug, quantity), kNoon);
        QCOMPARE(outcome, placed ? OrderOutcome::Placed : OrderOutcome::ShortStock);
        // Placed, the order adds a new line, because our only line at 2001 is stamped. Refused, it
        // writes nothing and the sum stays at 90.
        QCOMPARE(
            db.value(QStringLiteral("SELECT SUM(quant) FROM duzozedobuy WHERE storeidm = '2001'"))
                .toDouble(),
            placed ? 90 + quantity : 90.0);
        QVERIFY(db.errors.isEmpty());
    }

    void orderReplacesTheBasketLineOfThatOffer_data() { AddBackendRows(EnforcedRow::With); }
    void orderReplacesTheBasketLineOfThatOffer() {
        RUKNA_TEST_DATABASE(db);
        const QString drug = QStringLiteral("بروفين 400");
        // Each warehouse holds 20. The member's unstamped line of an offer is replaced by its next
        // order, and that line's own quantity is left out of the stock check.
        InsertOffer(db, OfferRow{drug, 20, 12.5, QStringLiteral("2001"),
                                 QStringLiteral("مخزن 2001"), kCairo, 20});
        InsertOffer(db, OfferRow{drug, 20, 12.5, QStringLiteral("2002"),
                                 QStringLiteral("مخزن 2002"), kCairo, 20});

        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), Request(drug, 10), kNoon),
                 OrderOutcome::Placed);
        // 12 more would exceed the stock of 20 if the line it replaces counted too.
        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), Request(drug, 12), kNoon.addSecs(60)),
                 OrderOutcome::Placed);
        // A different warehouse gets its own line, so the basket ends with 12 at 2001 and 2.5 at
        // 2002.
        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(),
                            Request(drug, 2.5, QStringLiteral("2002")), kNoon),
                 OrderOutcome::Placed);
        QCOMPARE(db.column(QStringLiteral("SELECT quant FROM duzozedobuy ORDER BY storeidm")),
                 (QStringList{QStringLiteral("12"), QStringLiteral("2.5")}));
        // dateelong holds kNoon plus 60 seconds, the second order's time, so the replacing order
        // rewrote the line. storeid, storecut, mohafaza and markaz come from the member, storeidm
        // and storegomla from the warehouse, oknumber starts at 0 and oksaidaly empty.
        QCOMPARE(
            db.column(QStringLiteral(
                "SELECT storegomla || '|' || storecut || '|' || storeid || '|' || storeidm || '|' "
                "|| datee || '|' || drugname || '|' || mohafaza || '|' || markaz || '|' || "
                "dateelong || '|' || oknumber || '|' || oksaidaly FROM duzozedobuy WHERE "
                "storeidm = '2001'")),
            QStringList{QStringLiteral("مخزن 2001|صيدلية النور|1001|2001|240501|بروفين "
                                       "400|القاهرة|مصر الجديدة|240501123115|0|")});
        // Both stored terms packed into one number: discount 12.5 × 10 + price 20 = 145.
        QCOMPARE(db.value(QStringLiteral("SELECT diskout * 10 + price FROM duzozedobuy WHERE "
                                         "storeidm = '2001'"))
                     .toDouble(),
                 145.0);

        // Once the warehouse has stamped the line, a new order starts a new basket line.
        db.exec(QStringLiteral(
            "UPDATE duzozedobuy SET oknumber = '240501130000' WHERE storeidm = '2001'"));
        // Once stamped, the 12 counts as reserved: 20 − 12 = 8, so 9 is short and 8 goes in as a
        // second line.
        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), Request(drug, 9), kNoon),
                 OrderOutcome::ShortStock);
        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), Request(drug, 8), kNoon),
                 OrderOutcome::Placed);
        QCOMPARE(db.column(QStringLiteral("SELECT quant FROM duzozedobuy WHERE storeidm = '2001' "
                                          "ORDER BY quant")),
                 (QStringList{QStringLiteral("8"), QStringLiteral("12")}));
        QVERIFY(db.errors.isEmpty());
    }

    // Each row holds the terms the pharmacy was shown and the offer's current terms; a difference
    // in either price or discount must refuse the order.
    void orderIsPlacedOnlyOnTheTermsShown_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<double>("shownPrice");
        QTest::addColumn<double>("shownDiscount");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("placed");
        for (const QString& backend : TestBackends(EnforcedRow::With)) {
            const char* b = qPrintable(backend);
            QTest::addRow("%s: unchanged", b) << backend << 25.0 << 35.0 << 25.0 << 35.0 << true;
            QTest::addRow("%s: republished at new terms", b)
                << backend << 25.0 << 35.0 << 40.0 << 2.0 << false;
            QTest::addRow("%s: price only", b) << backend << 25.0 << 35.0 << 25.5 << 35.0 << false;
            QTest::addRow("%s: discount only", b)
                << backend << 25.0 << 35.0 << 25.0 << 34.9 << false;
            // The shown text of a single-precision value is that value.
            QTest::addRow("%s: 12.3 as shown", b) << backend << 12.3 << 4.6 << 12.3 << 4.6 << true;
            // A shown value that passed through float, 12.3f widened to double, still counts as
            // equal to the offer's 12.3 and 4.6.
            QTest::addRow("%s: 12.3 widened", b)
                << backend << double(12.3f) << double(4.6f) << 12.3 << 4.6 << true;
        }
    }
    void orderIsPlacedOnlyOnTheTermsShown() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(double, shownPrice);
        QFETCH(double, shownDiscount);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(bool, placed);
        const QString drug = QStringLiteral("زيثروماكس 500");
        InsertOffer(db, OfferRow{drug, price, discount, QStringLiteral("2001"),
                                 QStringLiteral("مخزن 2001"), kCairo, 100});
        // The pharmacy's earlier basket line of that offer, which a refusal must keep.
        InsertOrder(db, OrderRow{drug, 3, QStringLiteral("1001"), QStringLiteral("2001"),
                                 QStringLiteral("مخزن 2001"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("0"), shownPrice, shownDiscount});
        OrderRequest request = Request(drug, 5);
        request.price = shownPrice;
        request.discount = shownDiscount;
        // The −1 values show whether PlaceOrder wrote the terms. It leaves them alone when it
        // places the order and fills in the offer's terms when it refuses.
        OfferTerms current{-1, -1};
        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), request, kNoon, &current),
                 placed ? OrderOutcome::Placed : OrderOutcome::TermsChanged);
        // Refused, the earlier basket line keeps its 3; placed, the order replaces it with 5.
        QCOMPARE(db.column(QStringLiteral("SELECT quant FROM duzozedobuy")),
                 QStringList{placed ? QStringLiteral("5") : QStringLiteral("3")});
        if (placed) {
            QCOMPARE(current.price, -1.0);
        } else {
            QVERIFY(SameRealValue(current.price, price));
            QVERIFY(SameRealValue(current.discount, discount));
            // Ordered again on the terms now shown, the order goes through.
            request.price = current.price;
            request.discount = current.discount;
            QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), request, kNoon),
                     OrderOutcome::Placed);
            // price × 1000 + discount compares both stored terms of the new line with the offer's
            // at once.
            QCOMPARE(db.value(QStringLiteral("SELECT price * 1000 + diskout FROM duzozedobuy")),
                     db.value(QStringLiteral("SELECT price * 1000 + diskout FROM duzozedoopera")));
        }
        QVERIFY(db.errors.isEmpty());
    }

    void orderOfAVanishedOfferIsShortOfStock_data() { AddBackendRows(EnforcedRow::With); }
    void orderOfAVanishedOfferIsShortOfStock() {
        RUKNA_TEST_DATABASE(db);
        // A drug with no offer at all is ShortStock, and a 71-character name is TooLong; neither
        // writes a line.
        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), Request(QStringLiteral("نوفالجين"), 1),
                            kNoon),
                 OrderOutcome::ShortStock);
        OrderRequest tooLong = Request(QString(71, QLatin1Char('d')), 1);
        QCOMPARE(PlaceOrder(db.as(Pharmacy()), Pharmacy(), tooLong, kNoon), OrderOutcome::TooLong);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")), QStringLiteral("0"));
        QVERIFY(db.errors.isEmpty());
    }

    // The value is price × quantity less the discount percent, rounded to one decimal with ties
    // going to the even digit: 4.5 × 50% = 2.25 gives 2.2, and 7.5 × 50% = 3.75 gives 3.8. Both
    // are exact in binary, so they are true ties.
    void lineValueRoundsHalfToEven_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("value");
        QTest::newRow("20 x 3 less 12.5%") << 20.0 << 3.0 << 12.5 << 52.5;
        QTest::newRow("half goes down to even") << 4.5 << 1.0 << 50.0 << 2.2;
        QTest::newRow("half goes up to even") << 7.5 << 1.0 << 50.0 << 3.8;
        QTest::newRow("no discount") << 12.0 << 2.0 << 0.0 << 24.0;
    }
    void lineValueRoundsHalfToEven() {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(double, discount);
        QFETCH(double, value);
        QCOMPARE(LineValue(price, quantity, discount), value);
    }

    void basketAndDeliveryAreTheAccountsLines_data() { AddBackendRows(EnforcedRow::With); }
    void basketAndDeliveryAreTheAccountsLines() {
        RUKNA_TEST_DATABASE(db);
        const QString drug = QStringLiteral("بانادول اكسترا");
        InsertOrder(db, OrderRow{drug, 3, QStringLiteral("1001"), QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("0"), 20, 12.5, QStringLiteral("240501100000")});
        InsertOrder(db, OrderRow{drug, 1, QStringLiteral("1001"), QStringLiteral("2002"),
                                 QStringLiteral("مخزن الشفاء"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("0"), 20, 10, QStringLiteral("240501090000")});
        InsertOrder(db, OrderRow{QStringLiteral("كونجستال"), 2, QStringLiteral("1001"),
                                 QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
                                 QStringLiteral("اسم قديم"), QStringLiteral("240501130000")});
        // Another pharmacy of the same name.
        InsertOrder(db, OrderRow{drug, 4, QStringLiteral("1009"), QStringLiteral("2001"),
                                 QStringLiteral("مخزن الامل"), QStringLiteral("صيدلية النور"),
                                 QStringLiteral("240501130000")});

        // The basket is the member's two unstamped lines; the second's value is 20 × 3 less 12.5%
        // = 52.5. The stamped line stored under another pharmacy name still belongs to member 1001
        // by number and is in delivery. 1009's stamped line, stored under our pharmacy name, is
        // not.
        auto basket = CurrentOrderLines(db.as(Pharmacy()), Pharmacy());
        QVERIFY(basket);
        QCOMPARE(basket->size(), std::size_t(2));
        QCOMPARE(basket->at(0).storegomla, QStringLiteral("مخزن الشفاء"));
        QCOMPARE(basket->at(1).value, 52.5);
        QCOMPARE(basket->at(1).oknumber, QStringLiteral("0"));
        const auto delivery = LinesInDelivery(db.as(Pharmacy()), Pharmacy());
        QVERIFY(delivery);
        QCOMPARE(delivery->size(), std::size_t(1));
        QCOMPARE(delivery->at(0).drugname, QStringLiteral("كونجستال"));
        QCOMPARE(delivery->at(0).oknumber, QStringLiteral("240501130000"));

        // One drug leaves the basket from every warehouse; prepared lines stay.
        QVERIFY(DeleteBasketDrug(db.as(Pharmacy()), Pharmacy(), drug));
        QCOMPARE(CurrentOrderLines(db.as(Pharmacy()), Pharmacy())->size(), std::size_t(0));
        InsertOrder(db, OrderRow{QStringLiteral("كونجستال"), 6});
        QVERIFY(DeleteBasketDrug(db.as(Pharmacy()), Pharmacy(), QStringLiteral("كونجستال")));
        QCOMPARE(LinesInDelivery(db.as(Pharmacy()), Pharmacy())->size(), std::size_t(1));

        InsertOrder(db, OrderRow{QStringLiteral("فولتارين"), 6});
        InsertOrder(db, OrderRow{QStringLiteral("فولتارين"), 6, QStringLiteral("1009")});
        // Only the member's unstamped lines go. Left are our stamped line and both lines of 1009,
        // one of them unstamped.
        QVERIFY(DeleteBasket(db.as(Pharmacy()), Pharmacy()));
        QCOMPARE(
            db.column(QStringLiteral("SELECT storeid FROM duzozedobuy ORDER BY storeid, drugname")),
            (QStringList{QStringLiteral("1001"), QStringLiteral("1009"), QStringLiteral("1009")}));
        QVERIFY(db.errors.isEmpty());
    }

    // Savings are price x quantity x discount / 100 of the member's own lines: the basket,
    // the lines in delivery, this calendar month and the twelve that end with it.
    void savingsOfBasketDeliveryAndPeriods_data() { AddBackendRows(EnforcedRow::With); }
    void savingsOfBasketDeliveryAndPeriods() {
        RUKNA_TEST_DATABASE(db);
        const auto line = [](double price, double quantity, double discount, const QString& date,
                             const QString& preparation = QStringLiteral("0")) {
            OrderRow row{QStringLiteral("كونكور 5"), quantity};
            row.price = price;
            row.diskout = discount;
            row.datee = date;
            row.oknumber = preparation;
            return row;
        };
        const QString prepared = QStringLiteral("240502100000");
        // The basket is the two unstamped lines, 7.5 + 12.3 = 19.8. Delivery is the four prepared
        // lines, whatever their date: 20 + 2 + 20 + 10 = 52. MoneyText shows a whole sum without
        // decimals.
        InsertOrder(db, line(20, 3, 12.5, QStringLiteral("240515")));          // 7.5
        InsertOrder(db, line(12.3, 10, 10, QStringLiteral("240514")));         // 12.3
        InsertOrder(db, line(40, 2, 25, QStringLiteral("240502"), prepared));  // 20
        InsertOrder(db, line(8, 5, 5, QStringLiteral("240430"), prepared));    // 2
        InsertOrder(db, line(10, 4, 50, QStringLiteral("230601"), prepared));  // 20
        InsertOrder(db, line(100, 1, 10, QStringLiteral("230531"), prepared)); // 10, too old
        OrderRow other = line(100, 9, 50, QStringLiteral("240515"));
        other.storeid = QStringLiteral("1009");
        InsertOrder(db, other);

        QCOMPARE(MoneyText(BasketSavings(db.as(Pharmacy()), Pharmacy()).value()),
                 QStringLiteral("19.8"));
        QCOMPARE(MoneyText(DeliverySavings(db.as(Pharmacy()), Pharmacy()).value()),
                 QStringLiteral("52"));
        // The month counts lines by datee, stamped or not: 7.5 + 12.3 + 20 = 39.8. The twelve
        // months add the 2 and the older 20 for 61.8 and leave out the 10 dated one month too
        // early. 1009's 450 never counts.
        const auto periods = PurchaseSavings(db.as(Pharmacy()), Pharmacy(), QDate(2024, 5, 15));
        QVERIFY(periods);
        QCOMPARE(MoneyText(periods->month), QStringLiteral("39.8"));
        QCOMPARE(MoneyText(periods->twelveMonths), QStringLiteral("61.8"));
        // A new year's first month reaches back to the February before.
        const auto january = PurchaseSavings(db.as(Pharmacy()), Pharmacy(), QDate(2025, 1, 10));
        QCOMPARE(MoneyText(january->month), QStringLiteral("0"));
        QCOMPARE(MoneyText(january->twelveMonths), QStringLiteral("41.8"));
        // A member without lines gets zero sums, not a failed result.
        const auto nobody = PurchaseSavings(db.as(Pharmacy(QStringLiteral("1555"))),
                                            Pharmacy(QStringLiteral("1555")), QDate(2024, 5, 15));
        QCOMPARE(nobody->twelveMonths, 0.0);
        QCOMPARE(
            BasketSavings(db.as(Pharmacy(QStringLiteral("1555"))), Pharmacy(QStringLiteral("1555")))
                .value(),
            0.0);
        QVERIFY(db.errors.isEmpty());
    }

    void historyListsAndMarksOnlyTheMembersLines_data() { AddBackendRows(EnforcedRow::With); }
    void historyListsAndMarksOnlyTheMembersLines() {
        RUKNA_TEST_DATABASE(db);
        const QString drug = QStringLiteral("كونكور 5");
        OrderRow old{drug, 4};
        old.datee = QStringLiteral("240401");
        old.oknumber = QStringLiteral("240401100000");
        InsertOrder(db, old);
        InsertOrder(db, OrderRow{drug, 6});
        OrderRow other{drug, 9, QStringLiteral("1009")};
        InsertOrder(db, other);
        OrderRow first{QStringLiteral("بانادول"), 2};
        first.storegomla = QStringLiteral("ا مخزن");
        InsertOrder(db, first);

        // Only the member's lines come back, sorted by storegomla then datee. The warehouse whose
        // name sorts first leads, then the two lines of the other warehouse in date order; 1009's
        // 9 is absent.
        const auto lines = PurchaseHistory(db.as(Pharmacy()), Pharmacy(), 500);
        QVERIFY(lines);
        QStringList listed;
        for (const PurchaseLine& line : *lines)
            listed.append(line.storegomla + QLatin1Char(' ') + line.datee + QLatin1Char(' ') +
                          line.quant);
        QCOMPARE(listed, (QStringList{QStringLiteral("ا مخزن 240501 2"),
                                      QStringLiteral("مخزن الامل 240401 4"),
                                      QStringLiteral("مخزن الامل 240501 6")}));
        // A limit of 2 is not taken as given; all three lines still come back.
        QCOMPARE(PurchaseHistory(db.as(Pharmacy()), Pharmacy(), 2)->size(),
                 std::size_t(3)); // at least 5

        // ok goes into oksaidaly on every line of the member for that drug and warehouse name,
        // stamped or not. 1009's line at the same warehouse stays empty.
        QVERIFY(SetArrivalMark(db.as(Pharmacy()), Pharmacy(), drug, QStringLiteral("مخزن الامل"),
                               true));
        QCOMPARE(db.column(
                     QStringLiteral("SELECT oksaidaly FROM duzozedobuy WHERE drugname = ? ORDER BY "
                                    "storeid, quant"),
                     {drug}),
                 (QStringList{QStringLiteral("ok"), QStringLiteral("ok"), QString()}));
        // Clearing the mark writes an empty string, so all four rows then match oksaidaly = ''.
        QVERIFY(SetArrivalMark(db.as(Pharmacy()), Pharmacy(), drug, QStringLiteral("مخزن الامل"),
                               false));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE oksaidaly = ''")),
                 QStringLiteral("4"));
        QVERIFY(db.errors.isEmpty());
    }

    // A failure is reported once, by the gateway: the store only hands back no result.
    void failedReadsAndWritesReportedOnce_data() { AddBackendRows(EnforcedRow::With); }
    void failedReadsAndWritesReportedOnce() {
        RUKNA_TEST_DATABASE(db);
        InsertOffer(db, OfferRow{QStringLiteral("كونكور 5")});
        // With duzozedobuy dropped, each call below fails and db.errors grows by exactly one per
        // call. SearchOffers fails too, although duzozedoopera holds a row, because its reserved
        // sums read the dropped table.
        db.exec(QStringLiteral("DROP TABLE duzozedobuy"));
        QVERIFY(!PurchaseHistory(db.as(Pharmacy()), Pharmacy(), 5));
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(!SetArrivalMark(db.as(Pharmacy()), Pharmacy(), QStringLiteral("كونكور 5"),
                                QStringLiteral("مخزن الامل"), true));
        QCOMPARE(db.errors.size(), 2);
        QVERIFY(!CurrentOrderLines(db.as(Pharmacy()), Pharmacy()));
        QVERIFY(!LinesInDelivery(db.as(Pharmacy()), Pharmacy()));
        QCOMPARE(db.errors.size(), 4);
        QVERIFY(!BasketSavings(db.as(Pharmacy()), Pharmacy()));
        QVERIFY(!PurchaseSavings(db.as(Pharmacy()), Pharmacy(), QDate(2024, 5, 1)));
        QCOMPARE(db.errors.size(), 6);
        QVERIFY(!DeleteBasketDrug(db.as(Pharmacy()), Pharmacy(), QStringLiteral("كونكور 5")));
        QVERIFY(!DeleteBasket(db.as(Pharmacy()), Pharmacy()));
        QCOMPARE(db.errors.size(), 8);
        QVERIFY(!SearchOffers(db.as(Pharmacy()), Pharmacy(), QStringLiteral("كونكور")));
        QCOMPARE(db.errors.size(), 9);
    }

    void historyKeepsTheFirstLinesOfItsOrder_data() { AddBackendRows(EnforcedRow::With); }
    void historyKeepsTheFirstLinesOfItsOrder() {
        RUKNA_TEST_DATABASE(db);
        // 600 lines under three warehouse names, 200 each, with datee rising every three rows, so
        // each name covers 240100 to 240299.
        QVERIFY(RunTransaction([](Transaction& tx) {
                    bool ok = true;
                    for (int i = 0; i < 600; ++i) {
                        ok = ok && tx.execute(QStringLiteral(
                                                  "INSERT INTO duzozedobuy (storeid, storegomla, "
                                                  "datee, drugname) VALUES ('1001', ?, ?, 'x')"),
                                              {QStringLiteral("مخزن %1").arg(i % 3),
                                               QString::number(240100 + i / 3)});
                    }
                    return ok;
                }) == Gateway::Outcome::Committed);
        const auto lines = PurchaseHistory(db.as(Pharmacy()), Pharmacy(), 500);
        QVERIFY(lines);
        // Sorted by name then datee, the first 500 are 200 of the first name, 200 of the second
        // and the first 100 of the third. The last one kept is therefore the third name at 240100
        // + 99, which shows the limit is applied after sorting.
        QCOMPARE(lines->size(), std::size_t(500));
        QCOMPARE(lines->back().storegomla, QStringLiteral("مخزن 2"));
        QCOMPARE(lines->back().datee, QString::number(240100 + 99));
    }
};

// The moc include that follows supplies the meta-object code Q_OBJECT needs in a .cpp file.
RUKNA_TEST_MAIN(TestPurchasingStores)
#include "test_purchasing_stores.moc"
