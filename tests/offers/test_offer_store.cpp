/*
 * Tests the warehouse's own side of the offer marketplace: publishing, listing, deleting and
 * changing the quantity of offers in duzozedoopera, and reading stock and order figures from
 * duzozedoopera and duzozedobuy. Each database test builds a fresh database with
 * RUKNA_TEST_DATABASE and seeds rows through the fixture. It then calls the store function as the
 * own warehouse and reads the raw rows back, so a test pins both the returned outcome and what
 * reached the table. Rows of kOtherStore are seeded alongside to show that no call reaches beyond
 * the acting warehouse.
 */
#include "offers/offer_store.h"
#include "offers/stock_status.h"
#include "offers/warehouse_week.h"
#include "offers_fixture.h"
#include "support/test_main.h"
#include "util/clock.h"

// Qt runs a slot once per row of its _data companion, so each database test here repeats for every
// backend row the fixture supplies.
class TestOfferStore : public QObject {
    Q_OBJECT
private slots:
    // Qt calls init before every test slot. Pinning the clock to 15 March 2024, 10:30 gives
    // published rows the date 240315 and fixes the thirty-day window that the expectations assume.
    void init() {
        SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); });
    }
    // Qt calls cleanup after every slot, and it hands SetClock an empty function in place of the
    // pinned one from init.
    void cleanup() { SetClock({}); }

    void publishReplacesOnlyOwnOffer_data() { AddBackendRows(EnforcedRow::With); }
    // The first call names the drug with blanks around it and the second without. A single own row
    // afterwards shows that the name is trimmed before it is matched and stored, and that a second
    // publish replaces the first rather than adding to it.
    void publishReplacesOnlyOwnOffer() {
        RUKNA_TEST_DATABASE(db);
        InsertOffer(db, kOwnStore, QStringLiteral("اموكسيل 500 كبسول"), 20, 3);
        InsertOffer(db, kOtherStore, QStringLiteral("اموكسيل 500 كبسول"), 21, 4);

        QCOMPARE(PublishOffer(db.as(OwnWarehouse()), OwnWarehouse(),
                              QStringLiteral("  اموكسيل 500 كبسول "), 30.75, 12.5, 100),
                 PublishOutcome::Published);
        QCOMPARE(PublishOffer(db.as(OwnWarehouse()), OwnWarehouse(),
                              QStringLiteral("اموكسيل 500 كبسول"), 31, 10, 40),
                 PublishOutcome::Published);

        // One row of ours with the second values, today's date and the default minimum.
        QCOMPARE(
            Rows(QStringLiteral("SELECT drugname, price, diskout, quant, minimum, dates, "
                                "storename, mohafaza, markaz FROM duzozedoopera WHERE storeid=?"),
                 {kOwnStore}),
            QStringList{QStringLiteral("اموكسيل 500 كبسول|31|10|40|1|240315|مخزن النور|القاهرة|"
                                       "مدينة نصر")});
        // The other warehouse's row, with the identical name, keeps price 21, quantity 4 and the
        // fixture's minimum 7, so the replace is limited to the acting store's id.
        QCOMPARE(
            Rows(QStringLiteral("SELECT price, quant, minimum FROM duzozedoopera WHERE storeid=?"),
                 {kOtherStore}),
            QStringList{QStringLiteral("21|4|7")});
        QVERIFY(db.errors.isEmpty());
    }

    void publishKeepsQuotesAndNumbers_data() { AddBackendRows(EnforcedRow::With); }
    // The apostrophes and the fractional 30.75 and 12.5 must come back exactly as given, with no
    // escaping left in the stored name and no rounding of the numbers.
    void publishKeepsQuotesAndNumbers() {
        RUKNA_TEST_DATABASE(db);
        QCOMPARE(PublishOffer(db.as(OwnWarehouse()), OwnWarehouse(),
                              QStringLiteral("O'Brien's syrup"), 30.75, 12.5, 1),
                 PublishOutcome::Published);
        QCOMPARE(Rows(QStringLiteral("SELECT drugname, price, diskout FROM duzozedoopera")),
                 QStringList{QStringLiteral("O'Brien's syrup|30.75|12.5")});
    }

    void publishRefusesNameLongerThanColumn_data() { AddBackendRows(EnforcedRow::With); }
    // The long name is refused with NameTooLong, while its first 30 characters publish. The count
    // of 1 afterwards confirms that the refused call left no row behind.
    void publishRefusesNameLongerThanColumn() {
        RUKNA_TEST_DATABASE(db);
        const QString longName = QStringLiteral("سيبروفلوكساسين الاوروبية 500مجم اقراص");
        QCOMPARE(PublishOffer(db.as(OwnWarehouse()), OwnWarehouse(), longName, 30, 10, 5),
                 PublishOutcome::NameTooLong);
        QCOMPARE(PublishOffer(db.as(OwnWarehouse()), OwnWarehouse(), longName.left(30), 30, 10, 5),
                 PublishOutcome::Published);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                 QStringLiteral("1"));
        QVERIFY(db.errors.isEmpty());
    }

    // The table re-created with a check is the database owner's, not the marketplace's:
    // the server-enforced row leaves it out.
    void failedPublishLeavesOldOffer_data() { AddBackendRows(); }
    // RefusePricesFrom sets up the check that refuses the price of 5000. The test requires Failed,
    // exactly one reported error and the earlier 12|3 row still present: a failed publish must not
    // take away the offer it was meant to replace.
    void failedPublishLeavesOldOffer() {
        RUKNA_TEST_DATABASE(db);
        RefusePricesFrom(db, 1000);
        InsertOffer(db, kOwnStore, QStringLiteral("فولتارين 50 اقراص"), 12, 3);
        QCOMPARE(PublishOffer(db.as(OwnWarehouse()), OwnWarehouse(),
                              QStringLiteral("فولتارين 50 اقراص"), 5000, 10, 5),
                 PublishOutcome::Failed);
        QCOMPARE(db.errors.size(), 1);
        QCOMPARE(Rows(QStringLiteral("SELECT price, quant FROM duzozedoopera WHERE storeid=?"),
                      {kOwnStore}),
                 QStringList{QStringLiteral("12|3")});
    }

    void listAndDeleteOwnOffers_data() { AddBackendRows(EnforcedRow::With); }
    // One row is published and one seeded, so the list mixes today's date 240315 with the
    // fixture's date 1 and minimum 7. Cells come back as date, minimum, discount, price and name,
    // with no quantity. Sorting makes the comparison independent of the order the query returns.
    void listAndDeleteOwnOffers() {
        RUKNA_TEST_DATABASE(db);
        QCOMPARE(PublishOffer(db.as(OwnWarehouse()), OwnWarehouse(),
                              QStringLiteral("بانادول اكسترا"), 30.75, 12.5, 9),
                 PublishOutcome::Published);
        InsertOffer(db, kOwnStore, QStringLiteral("كونجستال اقراص"), 14, 2);
        InsertOffer(db, kOtherStore, QStringLiteral("بانادول اكسترا"), 29, 3);

        const auto offers = ListOwnOffers(db.as(OwnWarehouse()), OwnWarehouse());
        QVERIFY(offers);
        QStringList listed;
        for (const OwnOffer& offer : *offers)
            listed.append(offer.cells().join(QLatin1Char('|')));
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("1|7|5|14|كونجستال اقراص"),
                                      QStringLiteral("240315|1|12.5|30.75|بانادول اكسترا")}));

        // Deleting by name removes only the acting warehouse's row; the other warehouse's offer of
        // the same drug and the unrelated own offer remain.
        QVERIFY(DeleteOwnOffer(db.as(OwnWarehouse()), OwnWarehouse(),
                               QStringLiteral("بانادول اكسترا")));
        QCOMPARE(
            Rows(QStringLiteral("SELECT storeid, drugname FROM duzozedoopera ORDER BY storeid")),
            (QStringList{kOwnStore + QStringLiteral("|كونجستال اقراص"),
                         kOtherStore + QStringLiteral("|بانادول اكسترا")}));
    }

    // A read that fails is told apart from one that finds nothing, and reported once.
    void failedReadIsNoEmptyList_data() { AddBackendRows(EnforcedRow::With); }
    // Both reads succeed on the still-empty table first, so the later failures come from the
    // dropped table alone. The error count rises by one per failed call, to 1 and then 2.
    void failedReadIsNoEmptyList() {
        RUKNA_TEST_DATABASE(db);
        QVERIFY(ListOwnOffers(db.as(OwnWarehouse()), OwnWarehouse()));
        QVERIFY(ListStockStatus(db.as(OwnWarehouse()), OwnWarehouse()));
        db.exec(QStringLiteral("DROP TABLE duzozedoopera"));
        QVERIFY(!ListOwnOffers(db.as(OwnWarehouse()), OwnWarehouse()));
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(!ListStockStatus(db.as(OwnWarehouse()), OwnWarehouse()));
        QCOMPARE(db.errors.size(), 2);
    }

    // The text is reserved divided by offered as a whole percentage. 3 and 2 give 66.67, shown as
    // 66 because the fraction is dropped, not rounded. 100 and 29 must give 29, although 0.29 *
    // 100 in double arithmetic lands just under 29. Zero offered gives an empty string instead of
    // a division by zero.
    void stockRatio_data() {
        QTest::addColumn<double>("offered");
        QTest::addColumn<double>("reserved");
        QTest::addColumn<QString>("ratio");
        QTest::newRow("quarter") << 40.0 << 10.0 << QStringLiteral("25%");
        QTest::newRow("fraction dropped") << 3.0 << 2.0 << QStringLiteral("66%");
        QTest::newRow("over the stock") << 10.0 << 15.0 << QStringLiteral("150%");
        QTest::newRow("nothing ordered") << 10.0 << 0.0 << QStringLiteral("0%");
        QTest::newRow("exact in decimal") << 100.0 << 29.0 << QStringLiteral("29%");
        QTest::newRow("nothing offered") << 0.0 << 5.0 << QString();
    }
    void stockRatio() {
        QFETCH(double, offered);
        QFETCH(double, reserved);
        QFETCH(QString, ratio);
        QCOMPARE(StockRatioText(offered, reserved), ratio);
    }

    void stockStatusListsReservedTotals_data() { AddBackendRows(EnforcedRow::With); }
    // The first drug reserves 4 + 6 = 10 of 40, counting the line whose oknumber is not "0", while
    // the other warehouse's order of 50 for the same name is left out. The second drug reserves 2
    // of 3, and the drug without orders shows an empty reserved cell rather than 0. The offer with
    // quantity 0, the offer with a different mohafaza and the other warehouse's offer do not
    // appear at all. The comparison is order-sensitive, so the listed order is pinned too.
    void stockStatusListsReservedTotals() {
        RUKNA_TEST_DATABASE(db);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء الربع"), 10, 40);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء الثلثين"), 10, 3);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء بلا طلب"), 10, 5);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء نفد"), 10, 0);
        InsertOffer(db, kOwnStore, QStringLiteral("دواء محافظة اخرى"), 10, 8,
                    QStringLiteral("الجيزة"));
        InsertOffer(db, kOtherStore, QStringLiteral("دواء الربع"), 10, 1);
        const QString order = QStringLiteral(
            "INSERT INTO duzozedobuy (storeidm, drugname, quant, oknumber) VALUES (?, ?, ?, ?)");
        // Every line ever addressed to this warehouse counts, prepared ones too.
        db.exec(order, {kOwnStore, QStringLiteral("دواء الربع"), 4, QStringLiteral("0")});
        db.exec(order,
                {kOwnStore, QStringLiteral("دواء الربع"), 6, QStringLiteral("240301093000")});
        db.exec(order, {kOwnStore, QStringLiteral("دواء الثلثين"), 2, QStringLiteral("0")});
        db.exec(order, {kOtherStore, QStringLiteral("دواء الربع"), 50, QStringLiteral("0")});

        const auto rows = ListStockStatus(db.as(OwnWarehouse()), OwnWarehouse());
        QVERIFY(rows);
        QStringList listed;
        for (const StockRow& row : *rows)
            listed.append(
                QStringList{row.drugname, row.offered, row.reserved}.join(QLatin1Char('|')));
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("دواء الثلثين|3|2"), QStringLiteral("دواء بلا طلب|5|"),
                              QStringLiteral("دواء الربع|40|10")}));
    }

    // Today is 15 March 2024: the 30 days begin on 15 February.
    void recentOrdersPerDayAndTopDrugs_data() { AddBackendRows(EnforcedRow::With); }
    // 2024 is a leap year, so the window from 15 February to 15 March inclusive holds 15 + 15 = 30
    // days, each present even without orders. Only the days with lines are collected for
    // comparison.
    void recentOrdersPerDayAndTopDrugs() {
        RUKNA_TEST_DATABASE(db);
        AddRecentOrders(db);
        const QDate today(2024, 3, 15);
        const auto days = OrdersPerDay(db.as(OwnWarehouse()), OwnWarehouse(), today);
        QVERIFY(days);
        QCOMPARE(days->size(), std::size_t(kRecentDays));
        QCOMPARE(days->front().day, QDate(2024, 2, 15));
        QCOMPARE(days->back().day, today);
        QMap<QDate, int> ordered;
        for (const DayOrders& day : *days) {
            if (day.lines != 0)
                ordered.insert(day.day, day.lines);
        }
        const QMap<QDate, int> expected{{QDate(2024, 2, 15), 1},
                                        {QDate(2024, 2, 29), 2},
                                        {QDate(2024, 3, 1), 10},
                                        {QDate(2024, 3, 15), 3}};
        QCOMPARE(ordered, expected);

        // The expected top list holds ten names ordered by quantity, highest first. Ties, such as
        // Alpha and Delta at 8 or the E entries at 1, follow name order.
        const auto drugs = TopOrderedDrugs(db.as(OwnWarehouse()), OwnWarehouse(), today);
        QVERIFY(drugs);
        QStringList top;
        for (const DrugOrders& drug : *drugs)
            top.append(drug.drugname + QLatin1Char(' ') + QString::number(drug.quantity));
        QCOMPARE(top, (QStringList{QStringLiteral("Alpha 8"), QStringLiteral("Delta 8"),
                                   QStringLiteral("Beta 2"), QStringLiteral("Cee 1"),
                                   QStringLiteral("E01 1"), QStringLiteral("E02 1"),
                                   QStringLiteral("E03 1"), QStringLiteral("E04 1"),
                                   QStringLiteral("E05 1"), QStringLiteral("E06 1")}));

        // A warehouse without orders sees thirty empty days and no drugs.
        const ActingMember other{QStringLiteral("1999"), QStringLiteral("مخزن اخر"),
                                 QStringLiteral("القاهرة"), QStringLiteral("مدينة نصر"), 2};
        // Member 1999 has no seeded orders. Its per-day list still covers every day, each with
        // zero lines, and its top list is returned but empty.
        const auto none = OrdersPerDay(db.as(other), other, today);
        QVERIFY(none);
        QVERIFY(std::all_of(none->begin(), none->end(),
                            [](const DayOrders& day) { return day.lines == 0; }));
        QCOMPARE(TopOrderedDrugs(db.as(other), other, today)->size(), std::size_t(0));
        QVERIFY(db.errors.isEmpty());
    }

    void newQuantityReachesOnlyOwnOffer_data() { AddBackendRows(EnforcedRow::With); }
    void newQuantityReachesOnlyOwnOffer() {
        RUKNA_TEST_DATABASE(db);
        // Both warehouses carry the same name: only the account number tells them apart.
        InsertOffer(db, kOwnStore, QStringLiteral("دواء مشترك"), 10, 40);
        InsertOffer(db, kOtherStore, QStringLiteral("دواء مشترك"), 10, 8);
        // The fractional quantity 12.5 must be stored as given, and only on the row whose storeid
        // is the acting warehouse's.
        QVERIFY(SetOfferQuantity(db.as(OwnWarehouse()), OwnWarehouse(),
                                 QStringLiteral("دواء مشترك"), 12.5));
        QCOMPARE(
            Rows(QStringLiteral("SELECT storeid, quant FROM duzozedoopera ORDER BY storeid")),
            (QStringList{kOwnStore + QStringLiteral("|12.5"), kOtherStore + QStringLiteral("|8")}));
    }
};

RUKNA_TEST_MAIN(TestOfferStore)
#include "test_offer_store.moc"
