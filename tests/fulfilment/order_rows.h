/*
 * Shared fixtures for the fulfilment tests: fixed store ids for two warehouses and two pharmacies,
 * and helpers that insert account rows and order lines into a TestDatabase with bound parameters.
 */
#pragma once

#include "support/database_fixture.h"

#include <QVariant>

// Rows of a small marketplace for the fulfilment tests.
const QString kWarehouse = QStringLiteral("1000000001");
const QString kOtherWarehouse = QStringLiteral("1000000002");
const QString kFirstPharmacy = QStringLiteral("1011111111");
const QString kSecondPharmacy = QStringLiteral("1022222222");

inline void AddAccount(TestDatabase& db, const QString& storeid, const QString& name,
                       const QString& address) {
    db.exec(QStringLiteral(
                "INSERT INTO duzozedomydata (storeid, storename, storeadress) VALUES (?, ?, ?)"),
            {storeid, name, address});
}

// One order line, with fields in the same order as AddLine binds them. The defaults let a test
// give only the fields it cares about.
struct LineRow {
    QString pharmacy;
    QString pharmacyName;
    QString warehouse;
    QString drug;
    double quant = 1;
    double price = 10;
    double diskout = 0;
    // Held as a QVariant so a test can bind a null as well as text.
    QVariant oknumber = QStringLiteral("0");
    QString datee = QStringLiteral("240315");
};

inline void AddLine(TestDatabase& db, const LineRow& line) {
    db.exec(QStringLiteral(
                "INSERT INTO duzozedobuy (storeid, storecut, storeidm, drugname, quant, price,"
                " diskout, oknumber, datee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {line.pharmacy, line.pharmacyName, line.warehouse, line.drug, line.quant, line.price,
             line.diskout, line.oknumber, line.datee});
}
