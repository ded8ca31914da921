/*
 * Seed rows for the purchasing tests. OfferRow and OrderRow carry defaults, so a test names only
 * the drug and the fields it varies. The two insert helpers write one offer into duzozedoopera or
 * one order line into duzozedobuy. An order's default storeidm and storegomla equal the default
 * offer's storeid and storename, so a default order points at the default warehouse.
 */
#pragma once

#include "support/database_fixture.h"

#include <QString>

// Rows of the marketplace that the purchasing tests start from.
struct OfferRow {
    QString drugname;
    double price = 10;
    double diskout = 10;
    QString storeid = QStringLiteral("2001");
    QString storename = QStringLiteral("مخزن الامل");
    QString mohafaza = QStringLiteral("القاهرة");
    double quant = 100;
};

struct OrderRow {
    QString drugname;
    double quant = 1;
    QString storeid = QStringLiteral("1001");  // the pharmacy
    QString storeidm = QStringLiteral("2001"); // the warehouse
    QString storegomla = QStringLiteral("مخزن الامل");
    QString storecut = QStringLiteral("صيدلية النور");
    QString oknumber = QStringLiteral("0");
    double price = 20;
    double diskout = 10;
    QString dateelong = QStringLiteral("240501120000");
    // datee repeats the first six characters of dateelong and equals the dates value that
    // InsertOffer writes.
    QString datee = QStringLiteral("240501");
};

// Every offer gets dates 240501 and an empty markaz; the statement writes no minimum.
inline void InsertOffer(TestDatabase& db, const OfferRow& offer) {
    db.exec(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, diskout, storeid, dates, "
                           "storename, mohafaza, markaz, quant) VALUES (?, ?, ?, ?, 240501, ?, ?, "
                           "'', ?)"),
            {offer.drugname, offer.price, offer.diskout, offer.storeid, offer.storename,
             offer.mohafaza, offer.quant});
}

inline void InsertOrder(TestDatabase& db, const OrderRow& line) {
    db.exec(
        QStringLiteral("INSERT INTO duzozedobuy (drugname, quant, storeid, storeidm, storegomla, "
                       "storecut, oknumber, price, diskout, dateelong, datee) VALUES (?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?)"),
        {line.drugname, line.quant, line.storeid, line.storeidm, line.storegomla, line.storecut,
         line.oknumber, line.price, line.diskout, line.dateelong, line.datee});
}
