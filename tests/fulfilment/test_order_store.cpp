/*
 * Tests the order store's reads and writes against a marketplace seeded by AddMarketplace, once
 * per backend row that AddBackendRows supplies. Each test acts through db.as(member) or
 * db.asOperator, so the gateway sends calls as that account. Failed calls are collected in
 * db.errors, and most tests end by checking that it is empty. Together the tests cover new and
 * in-preparation pharmacy totals, stamping a batch number, the executed mark, line filters,
 * contact lookup, clearing the trade, and telling a failed read from an empty one.
 */
#include "data/acting_member.h"
#include "data/gateway.h"
#include "fulfilment/order_store.h"
#include "order_rows.h"
#include "support/test_main.h"

namespace {

// Only the number of the warehouse matters to these stores.
ActingMember Warehouse(const QString& number) {
    ActingMember warehouse;
    warehouse.number = number;
    warehouse.type = 2;
    return warehouse;
}
const ActingMember kThisWarehouse = Warehouse(kWarehouse);
const ActingMember kThatWarehouse = Warehouse(kOtherWarehouse);

// Collects every line that ReadOrderLines hands to the callback, in the order the store delivers
// them.
std::vector<OrderLine> Lines(Gateway& gateway, const OrderLineFilter& filter) {
    std::vector<OrderLine> lines;
    const bool read = ReadOrderLines(gateway, filter, [&lines](OrderLine&& line) {
                          lines.push_back(std::move(line));
                      }).has_value();
    // QVERIFY returns from its enclosing function on failure, so it needs a void function. The
    // lambda gives it one, which lets this helper still return a vector. On failure the test is
    // marked failed and whatever was collected is returned.
    [&] { QVERIFY(read); }();
    return lines;
}

// Sorted so that comparisons do not depend on the order in which the store returns lines.
QStringList Drugs(Gateway& gateway, const OrderLineFilter& filter) {
    QStringList drugs;
    for (const OrderLine& line : Lines(gateway, filter))
        drugs.append(line.drugname);
    drugs.sort();
    return drugs;
}

// A pharmacy with new lines to this warehouse and to another, an older batch here,
// and a second pharmacy whose new lines include one without a preparation number.
void AddMarketplace(TestDatabase& db) {
    AddAccount(db, kFirstPharmacy, QStringLiteral("صيدلية النور"), QStringLiteral("شارع الجيش"));
    AddAccount(db, kSecondPharmacy, QStringLiteral("صيدلية الشفاء"),
               QStringLiteral("ميدان التحرير"));
    // The fields are pharmacy, pharmacy short name, warehouse, drug, quantity, price and discount
    // percent, then optionally a preparation number and a date. For example, 2 x 100 less 10%
    // gives 180.
    AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("بانادول"), 2,
                 100, 10});
    AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("كونجستال"), 1,
                 50.5, 0});
    AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kOtherWarehouse,
                 QStringLiteral("بانادول"), 10, 100, 0});
    // The only line that already carries a batch number, 240101120000, dated 240101.
    AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("فلاجيل"), 3,
                 10, 0, QStringLiteral("240101120000"), QStringLiteral("240101")});
    AddLine(db, {kSecondPharmacy, QStringLiteral("الشفاء"), kWarehouse, QStringLiteral("اوجمنتين"),
                 1, 12.25, 0});
    // The null QVariant leaves the preparation number NULL. At 50% off, 4 x 5 contributes 10 to
    // this pharmacy's new value.
    AddLine(db, {kSecondPharmacy, QStringLiteral("الشفاء"), kWarehouse, QStringLiteral("بروفين"), 4,
                 5, 50, QVariant(QMetaType(QMetaType::QString))});
}

} // namespace

class TestOrderStore : public QObject {
    Q_OBJECT
private slots:
    // Every test's data function adds the same backend rows, including the enforced variant.
    void pharmacyValuesCountOnlyThisWarehousesLines_data() { AddBackendRows(EnforcedRow::With); }
    void pharmacyValuesCountOnlyThisWarehousesLines() {
        RUKNA_TEST_DATABASE(db);
        AddMarketplace(db);

        const auto fresh =
            ReadPharmacyOrders(db.as(kThisWarehouse), kThisWarehouse, PharmacyView::NewOrders);
        QVERIFY(fresh);
        QCOMPARE(fresh->size(), std::size_t(2));
        const PharmacyOrders& first = fresh->at(0);
        QCOMPARE(first.storeid, kFirstPharmacy);
        QCOMPARE(first.name, QStringLiteral("صيدلية النور"));
        QCOMPARE(first.address, QStringLiteral("شارع الجيش"));
        // 2 x 100 less 10% and 1 x 50.5; not the 1000 ordered from the other warehouse.
        QCOMPARE(first.value, 230.5);
        // A line whose number is NULL is new too, in the same row as the "0" lines.
        QCOMPARE(fresh->at(1).storeid, kSecondPharmacy);
        // 12.25 from the line numbered "0" plus 10 from the NULL-numbered line, summed into one
        // pharmacy row.
        QCOMPARE(fresh->at(1).value, 12.25 + 10.0);

        // Batches are grouped by preparation number. The one stamped line is 3 x 10 with no
        // discount, which gives 30.
        const auto batches =
            ReadPharmacyOrders(db.as(kThisWarehouse), kThisWarehouse, PharmacyView::InPreparation);
        QVERIFY(batches);
        QCOMPARE(batches->size(), std::size_t(1));
        QCOMPARE(batches->at(0).oknumber, QStringLiteral("240101120000"));
        QCOMPARE(batches->at(0).value, 30.0);
        QCOMPARE(batches->at(0).address, QStringLiteral("شارع الجيش"));

        // Acting as the other warehouse shows only its own line: 10 x 100 = 1000.
        const auto elsewhere =
            ReadPharmacyOrders(db.as(kThatWarehouse), kThatWarehouse, PharmacyView::NewOrders);
        QVERIFY(elsewhere);
        QCOMPARE(elsewhere->size(), std::size_t(1));
        QCOMPARE(elsewhere->at(0).value, 1000.0);
        QVERIFY(db.errors.isEmpty());
    }

    void preparingStampsThisWarehousesNewLinesOnly_data() { AddBackendRows(EnforcedRow::With); }
    // The line added after the list was read must still be stamped. The stamp covers every new
    // line this warehouse has for the pharmacy at the time of the call, not only what was shown.
    void preparingStampsThisWarehousesNewLinesOnly() {
        RUKNA_TEST_DATABASE(db);
        AddMarketplace(db);
        const auto shown =
            ReadPharmacyOrders(db.as(kThisWarehouse), kThisWarehouse, PharmacyView::NewOrders);
        QVERIFY(shown);
        // A line that arrives after the list was shown is stamped with the others.
        AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("ابيمول"),
                     1, 7, 0});

        QVERIFY(PreparePharmacy(db.as(kThisWarehouse), kThisWarehouse, kFirstPharmacy,
                                QStringLiteral("240315103000")));

        QCOMPARE(Drugs(db.as(kThisWarehouse),
                       BatchLines(kThisWarehouse, kFirstPharmacy, QStringLiteral("240315103000"))),
                 (QStringList{QStringLiteral("ابيمول"), QStringLiteral("بانادول"),
                              QStringLiteral("كونجستال")}));
        // The other warehouse's line for the same pharmacy keeps its "0" number.
        QCOMPARE(db.column(QStringLiteral("SELECT oknumber FROM duzozedobuy WHERE storeidm = ?"),
                           {kOtherWarehouse}),
                 QStringList{QStringLiteral("0")});
        // The earlier batch is not restamped with the new number.
        QCOMPARE(Drugs(db.as(kThisWarehouse),
                       BatchLines(kThisWarehouse, kFirstPharmacy, QStringLiteral("240101120000"))),
                 QStringList{QStringLiteral("فلاجيل")});
        // The second pharmacy's lines stay unprepared, including the one whose number is NULL.
        QCOMPARE(Drugs(db.as(kThisWarehouse),
                       UnpreparedLines(DbConnection(), kThisWarehouse, kSecondPharmacy)),
                 (QStringList{QStringLiteral("اوجمنتين"), QStringLiteral("بروفين")}));

        const auto fresh =
            ReadPharmacyOrders(db.as(kThisWarehouse), kThisWarehouse, PharmacyView::NewOrders);
        // Only the second pharmacy is left among the new orders.
        QCOMPARE(fresh->size(), std::size_t(1));
        QCOMPARE(fresh->at(0).storeid, kSecondPharmacy);
        const auto batches =
            ReadPharmacyOrders(db.as(kThisWarehouse), kThisWarehouse, PharmacyView::InPreparation);
        QCOMPARE(batches->size(), std::size_t(2));
        QCOMPARE(batches->at(1).oknumber, QStringLiteral("240315103000"));
        // The new batch comes after the older one. Its value is 180 + 50.5 + 7 = 237.5.
        QCOMPARE(batches->at(1).value, 237.5);
        QVERIFY(db.errors.isEmpty());
    }

    void executedMarkTouchesThisWarehousesLinesOnly_data() { AddBackendRows(EnforcedRow::With); }
    void executedMarkTouchesThisWarehousesLinesOnly() {
        RUKNA_TEST_DATABASE(db);
        AddMarketplace(db);
        OrderLine line;
        line.drugname = QStringLiteral("بانادول");
        line.storecut = QStringLiteral("النور");
        line.storeid = kFirstPharmacy;
        // The dialect builds the concatenation for the current backend. COALESCE turns a NULL mark
        // into the text NULL, so the test can tell an empty mark apart from a missing one.
        const QString marks =
            QStringLiteral("SELECT %1 FROM duzozedobuy WHERE drugname = ? ORDER BY storeidm")
                .arg(DbConnection().dialect().concat(QStringLiteral("storeidm"),
                                                     QStringLiteral("COALESCE(okmagzan, 'NULL')")));
        const QStringList before = db.column(marks, {line.drugname});

        // The line is matched by drug and pharmacy within this warehouse. The other warehouse's
        // Panadol row with the same name keeps its empty mark.
        QVERIFY(SetExecutedMark(db.as(kThisWarehouse), kThisWarehouse, line, true));
        QCOMPARE(db.column(marks, {line.drugname}),
                 (QStringList{kWarehouse + QStringLiteral("ok"), kOtherWarehouse}));
        QVERIFY(SetExecutedMark(db.as(kThisWarehouse), kThisWarehouse, line, false));
        // Clearing the mark restores the empty text rather than leaving NULL.
        QCOMPARE(db.column(marks, {line.drugname}), before);
        QCOMPARE(before, (QStringList{kWarehouse, kOtherWarehouse}));
        QVERIFY(db.errors.isEmpty());
    }

    void linesByFilter_data() { AddBackendRows(EnforcedRow::With); }
    void linesByFilter() {
        RUKNA_TEST_DATABASE(db);
        AddMarketplace(db);
        // The apostrophe checks that text values reach the query intact. The date 240309 falls
        // just before the bound used below.
        AddLine(db, {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("O'Neil"),
                     1, 1, 0, QStringLiteral("0"), QStringLiteral("240309")});
        AddLine(db,
                {kFirstPharmacy, QStringLiteral("النور"), kWarehouse, QStringLiteral("حد الاسبوع"),
                 1, 1, 0, QStringLiteral("0"), QStringLiteral("240310")});

        // Every line is the operator's list.
        QCOMPARE(Lines(db.asOperator(TestOperator()), EveryOrderLine()).size(), std::size_t(8));
        QCOMPARE(Lines(db.as(kThisWarehouse), WarehouseLines(kThisWarehouse)).size(),
                 std::size_t(7));
        // The bound is inclusive: 240310 is kept, while 240309 and 240101 are dropped.
        QCOMPARE(Drugs(db.as(kThisWarehouse),
                       WarehouseLinesSince(kThisWarehouse, QStringLiteral("240310"))),
                 (QStringList{QStringLiteral("اوجمنتين"), QStringLiteral("بانادول"),
                              QStringLiteral("بروفين"), QStringLiteral("حد الاسبوع"),
                              QStringLiteral("كونجستال")}));
        // Only lines numbered "0" for this warehouse and pharmacy appear. The 240101120000 batch
        // is excluded.
        QCOMPARE(Drugs(db.as(kThisWarehouse),
                       UnpreparedLines(DbConnection(), kThisWarehouse, kFirstPharmacy)),
                 (QStringList{QStringLiteral("O'Neil"), QStringLiteral("بانادول"),
                              QStringLiteral("حد الاسبوع"), QStringLiteral("كونجستال")}));

        // Every value as text, in the pharmacy name's order.
        const auto lines = Lines(db.as(kThisWarehouse), BatchLines(kThisWarehouse, kFirstPharmacy,
                                                                   QStringLiteral("240101120000")));
        QCOMPARE(lines.size(), std::size_t(1));
        const OrderLine& line = lines.front();
        // Numbers come back as text ("0", "3"), and an empty mark comes back as an empty string.
        QCOMPARE((QStringList{line.drugname, line.diskout, line.quant, line.storecut, line.datee,
                              line.okmagzan, line.storeid}),
                 (QStringList{QStringLiteral("فلاجيل"), QStringLiteral("0"), QStringLiteral("3"),
                              QStringLiteral("النور"), QStringLiteral("240101"), QString(),
                              kFirstPharmacy}));
        QStringList pharmacies;
        for (const OrderLine& each : Lines(db.as(kThisWarehouse), WarehouseLines(kThisWarehouse)))
            pharmacies.append(each.storecut);
        // Lines are ordered by the pharmacy short name, so the second pharmacy's 2 lines come
        // before the first's 5.
        QCOMPARE(pharmacies, QStringList(2, QStringLiteral("الشفاء")) +
                                 QStringList(5, QStringLiteral("النور")));
        QVERIFY(db.errors.isEmpty());
    }

    void pharmacyContact_data() { AddBackendRows(EnforcedRow::With); }
    void pharmacyContact() {
        RUKNA_TEST_DATABASE(db);
        AddMarketplace(db);
        const auto known = ReadPharmacyContact(db.as(kThisWarehouse), kSecondPharmacy);
        QVERIFY(known);
        QCOMPARE(known->storeadress, QStringLiteral("ميدان التحرير"));
        QCOMPARE(known->storeid, kSecondPharmacy);
        // An unknown id still succeeds, with empty fields, so "not found" is distinct from a
        // failed read.
        const auto unknown = ReadPharmacyContact(db.as(kThisWarehouse), QStringLiteral("0"));
        QVERIFY(unknown);
        QVERIFY(unknown->storeadress.isEmpty() && unknown->storeid.isEmpty());
    }

    // Orders and offers go, in one piece; accounts and surplus stay. On a server-enforced
    // marketplace only the operator may, and a member's attempt changes nothing.
    void clearingTheTradeKeepsAccountsAndSurplus_data() { AddBackendRows(EnforcedRow::With); }
    void clearingTheTradeKeepsAccountsAndSurplus() {
        RUKNA_TEST_DATABASE(db);
        AddMarketplace(db);
        // One offer row and one row in duzozedorawakid are inserted so that clearing can be seen
        // to remove the first and keep the second.
        db.exec(QStringLiteral("INSERT INTO duzozedoopera (storeid, drugname) VALUES (?, 'x')"),
                {kWarehouse});
        db.exec(QStringLiteral("INSERT INTO duzozedorawakid (storeid, drugname) VALUES (?, 'x')"),
                {kFirstPharmacy});
        // Counts accounts, offers, order lines and duzozedorawakid rows in one space-separated
        // string.
        const QString counts = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM duzozedomydata) || ' ' || (SELECT COUNT(*) FROM "
            "duzozedoopera) || ' ' || (SELECT COUNT(*) FROM duzozedobuy) || ' ' || (SELECT "
            "COUNT(*) FROM duzozedorawakid)");
        Gateway& warehouse = db.as(kThisWarehouse);
        // The account count is read before clearing, because the expected result is built from it.
        const QString accounts = db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedomydata"));
        // On an enforced backend, a warehouse's clear is refused with exactly one error and
        // changes no count. Reading every line is refused too, adding a second error. The errors
        // are cleared so that the final check covers only the operator's run.
        if (db.serverEnforced()) {
            const QString before = db.value(counts);
            QVERIFY(!ClearAllTrade(warehouse));
            QCOMPARE(db.errors.size(), 1);
            QCOMPARE(db.value(counts), before);
            QVERIFY(!ReadOrderLines(warehouse, EveryOrderLine(), [](OrderLine&&) {}));
            QCOMPARE(db.errors.size(), 2);
            db.errors.clear();
        }
        QVERIFY(ClearAllTrade(db.asOperator(TestOperator())));
        // Offers and order lines drop to 0, while accounts and the duzozedorawakid row stay.
        QCOMPARE(db.value(counts), accounts + QStringLiteral(" 0 0 1"));
        QVERIFY(db.errors.isEmpty());
    }

    // A read that fails is told apart from one that finds nothing, and reported once.
    void failedReadIsNoEmptyList_data() { AddBackendRows(EnforcedRow::With); }
    void failedReadIsNoEmptyList() {
        RUKNA_TEST_DATABASE(db);
        // On an empty marketplace the read succeeds with no rows; it is not a failure.
        QVERIFY(ReadPharmacyOrders(db.as(kThisWarehouse), kThisWarehouse, PharmacyView::NewOrders));
        db.exec(QStringLiteral("DROP TABLE duzozedobuy"));
        // Once the table is gone, each failing call returns no value and adds exactly one error.
        QVERIFY(
            !ReadPharmacyOrders(db.as(kThisWarehouse), kThisWarehouse, PharmacyView::NewOrders));
        QCOMPARE(db.errors.size(), 1);
        QVERIFY(!ReadOrderLines(db.as(kThisWarehouse), WarehouseLines(kThisWarehouse),
                                [](OrderLine&&) { QFAIL("a line from a missing table"); }));
        QCOMPARE(db.errors.size(), 2);
        OrderLine line;
        line.drugname = QStringLiteral("بانادول");
        line.storeid = kFirstPharmacy;
        // A write against the missing table fails the same way and is counted once.
        QVERIFY(!SetExecutedMark(db.as(kThisWarehouse), kThisWarehouse, line, true));
        QCOMPARE(db.errors.size(), 3);
    }
};

RUKNA_TEST_MAIN(TestOrderStore)
#include "test_order_store.moc"
