#pragma once

#include "data/field_text.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "support/database_fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

// The warehouse whose offers the tests write, and a second one beside it.
inline const QString kOwnStore = QStringLiteral("1001234567");
inline const QString kOtherStore = QStringLiteral("1117654321");

// The warehouse the store tests act as; LogInWarehouse logs the same one in for the screens.
inline ActingMember OwnWarehouse() {
    return {kOwnStore, QStringLiteral("مخزن النور"), QStringLiteral("القاهرة"),
            QStringLiteral("مدينة نصر"), 2};
}

inline void LogInWarehouse(const QString& storeid = kOwnStore) {
    CurrentAccount.blank();
    CurrentAccount.storeid = storeid;
    CurrentAccount.storename = QStringLiteral("مخزن النور");
    CurrentAccount.storetype = 2;
    CurrentAccount.mohafaza = QStringLiteral("القاهرة");
    CurrentAccount.markaz = QStringLiteral("مدينة نصر");
}

// Re-creates the offer table with a check that refuses prices from the limit up, so
// that a test can make the server reject one row of a batch.
inline void RefusePricesFrom(TestDatabase& db, int limit) {
    db.exec(QStringLiteral("DROP TABLE duzozedoopera"));
    db.exec(QStringLiteral(
                "CREATE TABLE duzozedoopera(drugname VARCHAR(30) DEFAULT '', price REAL DEFAULT 1 "
                "CHECK (price < %1), diskout REAL DEFAULT 1, minimum INT DEFAULT 1, storeid "
                "VARCHAR(11) DEFAULT '', dates INT DEFAULT 1, storename VARCHAR(30) DEFAULT '', "
                "mohafaza VARCHAR(30) DEFAULT '', markaz VARCHAR(30) DEFAULT '', quant REAL "
                "DEFAULT 1, classy INT DEFAULT 1)")
                .arg(limit));
}

// An offer row written directly, as another client would have left it.
inline void InsertOffer(TestDatabase& db, const QString& storeid, const QString& drug, double price,
                        double quant, const QString& mohafaza = QStringLiteral("القاهرة")) {
    db.exec(
        QStringLiteral("INSERT INTO duzozedoopera (storeid, drugname, price, diskout, quant, "
                       "minimum, dates, storename, mohafaza) VALUES (?, ?, ?, 5, ?, 7, 1, ?, ?)"),
        {storeid, drug, price, quant, QStringLiteral("مخزن النور"), mohafaza});
}

// The rows of a query, each as its columns joined by "|".
inline QStringList Rows(const QString& sql, const QVariantList& values = {}) {
    QStringList rows;
    QSqlQuery query(DbConnection().database());
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return {QStringLiteral("failed: ") + sql};
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells.append(FieldText(query.value(i)));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// Order lines around 15 March 2024 (a leap year): to the own warehouse 3 lines today,
// 2 on 29 February, 1 on 15 February (the first of the 30 days), 10 more drugs of 1
// each on 1 March, and lines that do not count (a day too early, a day ahead, an
// undated line, another warehouse's). Quantities: Alpha 8, Delta 8, Beta 2, the rest 1.
inline void AddRecentOrders(TestDatabase& db) {
    const QString order = QStringLiteral(
        "INSERT INTO duzozedobuy (storeidm, datee, drugname, quant) VALUES (?, ?, ?, ?)");
    const auto line = [&](const QString& store, const char* day, const char* drug, double quant) {
        db.exec(order, {store, QString::fromLatin1(day), QString::fromLatin1(drug), quant});
    };
    line(kOwnStore, "240315", "Alpha", 5);
    line(kOwnStore, "240315", "Alpha", 3);
    line(kOwnStore, "240315", "Beta", 2);
    line(kOwnStore, "240229", "Delta", 4);
    line(kOwnStore, "240229", "Delta", 4);
    line(kOwnStore, "240215", "Cee", 1);
    for (int i = 1; i <= 10; ++i) {
        db.exec(order, {kOwnStore, QStringLiteral("240301"),
                        QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), 1});
    }
    line(kOwnStore, "240214", "Beta", 100);
    line(kOwnStore, "240316", "Beta", 100);
    line(kOwnStore, "1", "Beta", 100);
    line(kOtherStore, "240315", "Beta", 100);
}
