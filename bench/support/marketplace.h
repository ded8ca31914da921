#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class Gateway;

// How big a marketplace to make.
struct MarketplaceScale {
    QString name;
    int pharmacies = 0;
    int warehouses = 0;
    qint64 offers = 0;
    qint64 orderLines = 0;
    int surplusPostings = 0;
    // Cairo's weight among the governorates (the second, Giza, weighs 12; all together
    // about 84 besides Cairo).
    double cairoWeight = 18;
    // The share of offers whose warehouse writes the drug's name in another spelling
    // (hamza forms, ى for ي, ة for ه, a tatweel or a vowel mark, Arabic-Indic digits,
    // Latin case), as price lists of different warehouses do.
    double respelledShare = 0;
};

// "demo" (a few warehouses, for trying the program), "small" (quick benchmark runs),
// "large" (20,000 pharmacies, 2,000 warehouses, 1,000,000 offers, 2,000,000 order
// lines, 50,000 surplus postings), "national" (25,000 pharmacies, 3,000 warehouses,
// 15,000,000 offers, a fifth of them in Cairo, some respelled, 30,000,000 order lines,
// 100,000 surplus postings; for PostgreSQL).
std::optional<MarketplaceScale> ScaleNamed(const QString& name);
QStringList ScaleNames();

// A member the caller wants to know: its number, name and password are given, and it
// gets a full share of offers, orders and postings in Cairo.
struct KnownMember {
    QString number;
    QString name;
    QString password;
};

struct MarketplaceOptions {
    MarketplaceScale scale;
    std::uint64_t seed = 20250630;
    // The day the marketplace is seen from: orders and postings lie before it.
    QDate today = QDate(2025, 6, 30);
    // The password of every generated member; empty: no password hash (the member
    // sets one at the first login).
    QString memberPassword;
    std::optional<KnownMember> pharmacy;        // takes the place of the first pharmacy
    std::optional<KnownMember> warehouse;       // takes the place of the first warehouse
    std::optional<KnownMember> operatorAccount; // one more account, a pharmacy
    std::function<void(const QString&)> progress;
};

struct MarketplaceSummary {
    qint64 accounts = 0;
    qint64 offers = 0;
    qint64 orderLines = 0;
    qint64 basketLines = 0;
    qint64 preparedLines = 0;
    qint64 executedLines = 0;
    qint64 arrivedLines = 0;
    qint64 surplusPostings = 0;
    qint64 reservations = 0;
    double seconds = 0;      // the whole generation
    double indexSeconds = 0; // re-creating the indexes after the rows
};

// Fills the four tables of an open gateway, which must hold no rows yet. Indexes are
// dropped while the rows go in and re-created by the schema afterwards. The error
// description when something failed.
std::optional<QString> GenerateMarketplace(Gateway& gateway, const MarketplaceOptions& options,
                                           MarketplaceSummary* summary = nullptr);

// The user number of the index-th generated pharmacy or warehouse: ten digits as the
// login stores a mobile number, beginning 11 or 12 for pharmacies and 15 for
// warehouses (10 is left for known members).
QString PharmacyNumber(int index);
QString WarehouseNumber(int index);
