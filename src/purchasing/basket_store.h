#pragma once

#include <QString>
#include <optional>
#include <vector>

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

// The pharmacy's basket (lines no warehouse has prepared yet), oldest first.
std::optional<std::vector<BasketLine>> CurrentOrderLines(const QString& buyerNumber);
// The pharmacy's prepared lines, oldest first, chosen by its account number.
std::optional<std::vector<BasketLine>> LinesInDelivery(const QString& buyerNumber);

// Deletes every basket line of the pharmacy for that drug, from every warehouse.
bool DeleteBasketDrug(const QString& buyerNumber, const QString& drugname);
// Deletes the pharmacy's basket; prepared, delivered and past lines stay.
bool DeleteBasket(const QString& buyerNumber);
