/*
 * Builds the conditions that pick order lines out of duzozedobuy, and runs the reads and writes
 * the fulfilment screens need on that table. Each filter carries its SQL condition together with
 * the values for its placeholders, in order, and ReadOrderLines appends it to a fixed select.
 * Whether a line is new or in preparation is read from the length of its oknumber. PreparePharmacy
 * sets that number, and ReadPharmacyOrders groups by it.
 */
#include "fulfilment/order_store.h"

#include "data/acting_member.h"
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"

#include <QHash>
#include <bit>

namespace {

// A line is new while its preparation number is shorter than two characters (the
// column's default is "0") and in preparation once it is longer.
QString Unprepared(const Dialect& dialect) {
    // COALESCE makes a NULL number count as "0", which is one character long, so such a line is
    // new.
    return dialect.length(QStringLiteral("COALESCE(oknumber, '0')")) + QStringLiteral(" < 2");
}

QString Prepared(const Dialect& dialect) {
    return dialect.length(QStringLiteral("COALESCE(oknumber, '0')")) + QStringLiteral(" > 2");
}

// Discounts and quantities take few distinct values over a long list: each is turned
// into text once.
class NumberTexts {
public:
    // Values that are not doubles are converted every time. Doubles are keyed by their bit
    // pattern, so 0.0 and -0.0 get separate entries.
    QString text(const QVariant& value) {
        if (value.typeId() != QMetaType::Double)
            return FieldText(value);
        const auto key = std::bit_cast<quint64>(value.toDouble());
        auto found = texts_.constFind(key);
        if (found != texts_.cend())
            return *found;
        // Emptying the whole cache at 4,096 entries bounds its memory on a list with many distinct
        // values.
        if (texts_.size() >= kMostRemembered)
            texts_.clear();
        return *texts_.insert(key, FieldText(value));
    }

private:
    static constexpr qsizetype kMostRemembered = 4096;
    QHash<quint64, QString> texts_;
};

} // namespace

OrderLineFilter EveryOrderLine() {
    // With an empty condition, ReadOrderLines adds no WHERE clause.
    return {};
}

OrderLineFilter WarehouseLines(const ActingMember& warehouse) {
    return {QStringLiteral("storeidm = ?"), {warehouse.number}};
}

OrderLineFilter UnpreparedLines(const Gateway& gateway, const ActingMember& warehouse,
                                const QString& pharmacy) {
    // Only this filter needs the gateway, for its dialect's length function.
    return {QStringLiteral("storeidm = ? AND storeid = ? AND ") + Unprepared(gateway.dialect()),
            {warehouse.number, pharmacy}};
}

OrderLineFilter BatchLines(const ActingMember& warehouse, const QString& pharmacy,
                           const QString& number) {
    return {QStringLiteral("storeidm = ? AND storeid = ? AND oknumber = ?"),
            {warehouse.number, pharmacy, number}};
}

OrderLineFilter WarehouseLinesSince(const ActingMember& warehouse, const QString& firstDate) {
    return {QStringLiteral("storeidm = ? AND datee >= ?"), {warehouse.number, firstDate}};
}

StoreResult<> ReadOrderLines(Gateway& gateway, const OrderLineFilter& filter,
                             const std::function<void(OrderLine&&)>& visit) {
    // When the server cannot be asked, the read fails. A server that enforces the rules, given an
    // empty filter, is read through its own function instead of the table.
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return std::nullopt;
    const bool everyLine = filter.condition.isEmpty();
    QString sql = QStringLiteral(
                      "SELECT drugname, diskout, quant, storecut, datee, okmagzan, storeid FROM ") +
                  (*enforced && everyLine ? QStringLiteral("rukna.all_orders()")
                                          : QStringLiteral("duzozedobuy"));
    if (!everyLine)
        sql += QStringLiteral(" WHERE ") + filter.condition;
    sql += QStringLiteral(" ORDER BY storecut");
    // The filter's values are bound to the question marks in the order they are written.
    auto query = gateway.select(sql, filter.values);
    if (!query)
        return std::nullopt;
    NumberTexts numbers;
    while (query->next()) {
        visit({FieldText(query->value(0)), numbers.text(query->value(1)),
               numbers.text(query->value(2)), FieldText(query->value(3)),
               FieldText(query->value(4)), FieldText(query->value(5)), FieldText(query->value(6))});
    }
    return Done{};
}

StoreResult<std::vector<PharmacyOrders>>
ReadPharmacyOrders(Gateway& gateway, const ActingMember& warehouse, PharmacyView view) {
    // For new lines the preparation number is the constant '' and the grouping is by pharmacy
    // alone; for batches it is by pharmacy and number. A line with quant 3, price 20 and diskout
    // 10 adds 3 × 20 × 90 × 0.01 = 54 to the value.
    const bool batches = view == PharmacyView::InPreparation;
    // The value counts only this warehouse's lines: a pharmacy's orders to other
    // warehouses are none of its business. The sum runs in double precision, since
    // REAL columns are single precision on some servers.
    const QString grouped =
        QStringLiteral(
            "SELECT storeid, %1 AS oknumber,"
            " SUM(CAST(quant AS DOUBLE PRECISION) * price * (100 - diskout) * 0.01) AS total"
            " FROM duzozedobuy WHERE storeidm = ? AND %2 GROUP BY storeid%3")
            .arg(batches ? QStringLiteral("oknumber") : QStringLiteral("''"),
                 batches ? Prepared(gateway.dialect()) : Unprepared(gateway.dialect()),
                 batches ? QStringLiteral(", oknumber") : QString());
    // MAX in the subqueries gives one name and one address even when several accounts share a
    // number, so each grouped row stays one row. The only placeholder, the warehouse number, is in
    // the inner query.
    auto query = gateway.select(
        QStringLiteral(
            "SELECT g.storeid, g.oknumber, g.total,"
            " (SELECT MAX(a.storename) FROM duzozedomydata a WHERE a.storeid = g.storeid),"
            " (SELECT MAX(a.storeadress) FROM duzozedomydata a WHERE a.storeid = g.storeid)"
            " FROM (%1) g ORDER BY g.oknumber, g.storeid")
            .arg(grouped),
        {warehouse.number});
    if (!query)
        return std::nullopt;
    std::vector<PharmacyOrders> rows;
    // The query's column order differs from the struct's: the name and address are columns 3 and
    // 4, the number is column 1 and the value column 2.
    while (query->next()) {
        rows.push_back({FieldText(query->value(0)), FieldText(query->value(3)),
                        FieldText(query->value(4)), FieldText(query->value(1)),
                        query->value(2).toDouble()});
    }
    return rows;
}

StoreResult<> PreparePharmacy(Gateway& gateway, const ActingMember& warehouse,
                              const QString& pharmacy, const QString& number) {
    // The number is bound first because the SET placeholder comes before those of the WHERE. The
    // unprepared condition leaves earlier batches with their own numbers.
    return Succeeded(gateway.execute(
        QStringLiteral("UPDATE duzozedobuy SET oknumber = ? WHERE storeidm = ? AND storeid = ? "
                       "AND ") +
            Unprepared(gateway.dialect()),
        {number, warehouse.number, pharmacy}));
}

StoreResult<> SetExecutedMark(Gateway& gateway, const ActingMember& warehouse,
                              const OrderLine& line, bool executed) {
    // Every line of this drug from this pharmacy to this warehouse is marked, whatever its batch.
    return Succeeded(gateway.execute(
        QStringLiteral("UPDATE duzozedobuy SET okmagzan = ? WHERE drugname = ? AND storeid = ? "
                       "AND storeidm = ?"),
        {executed ? QStringLiteral("ok") : QStringLiteral(""), // empty, not NULL
         line.drugname, line.storeid, warehouse.number}));
}

StoreResult<PharmacyContact> ReadPharmacyContact(Gateway& gateway, const QString& pharmacy) {
    auto query = gateway.select(
        QStringLiteral("SELECT storeadress, storeid FROM duzozedomydata WHERE storeid = ?"),
        {pharmacy});
    if (!query)
        return std::nullopt;
    // When several accounts match, the first row returned is used.
    if (!query->next())
        return PharmacyContact{};
    return PharmacyContact{FieldText(query->value(0)), FieldText(query->value(1))};
}

StoreResult<> ClearAllTrade(Gateway& gateway) {
    const auto enforced = OpenedServerEnforced(gateway);
    if (!enforced)
        return std::nullopt;
    // A server that enforces the rules clears through its own function; otherwise both deletes run
    // in one transaction.
    if (*enforced)
        return Succeeded(
            CallServerFunction(gateway, QStringLiteral("SELECT rukna.clear_trade()")).has_value());
    return Succeeded(gateway.transaction([](Transaction& tx) {
        // The && skips the second delete when the first fails; the call counts as succeeded only
        // when the transaction was committed.
        return tx.execute(QStringLiteral("DELETE FROM duzozedobuy")) &&
               tx.execute(QStringLiteral("DELETE FROM duzozedoopera"));
    }) == Gateway::Outcome::Committed);
}
