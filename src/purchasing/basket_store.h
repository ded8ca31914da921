#pragma once

#include "data/store_result.h"

#include <QString>
#include <vector>

struct ActingMember;
class Gateway;

// One of the pharmacy's order lines as the lower grid of the trading screen shows it.
struct BasketLine {
    QString drugname;
    QString price;
    QString diskout;
    QString quant;
    QString storegomla;
    QString dateelong;
    QString storeid;
    QString oknumber; // "0" until a warehouse stamps its preparation number
    double value = 0; // net value of the line, rounded to one decimal
};

// price x quantity less the discount, rounded to one decimal (a half to the even neighbour).
double LineValue(double price, double quantity, double discount);
// The SQL expression of what the discount of an order line saves against the public price.
QString DiscountSaving();

// The pharmacy's basket (lines no warehouse has prepared yet), oldest first.
StoreResult<std::vector<BasketLine>> CurrentOrderLines(Gateway& gateway, const ActingMember& buyer);
// The pharmacy's prepared lines, oldest first, chosen by its account number.
StoreResult<std::vector<BasketLine>> LinesInDelivery(Gateway& gateway, const ActingMember& buyer);

// What the discounts take off the public price of the basket, or of the lines in delivery:
// the sum of price x quantity x discount / 100, in pounds.
StoreResult<double> BasketSavings(Gateway& gateway, const ActingMember& buyer);
StoreResult<double> DeliverySavings(Gateway& gateway, const ActingMember& buyer);

// Deletes every basket line of the pharmacy for that drug, from every warehouse.
StoreResult<> DeleteBasketDrug(Gateway& gateway, const ActingMember& buyer,
                               const QString& drugname);
// Deletes the pharmacy's basket; prepared, delivered and past lines stay.
StoreResult<> DeleteBasket(Gateway& gateway, const ActingMember& buyer);
