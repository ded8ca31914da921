#pragma once

#include "data/connection_settings.h"
#include "support/marketplace.h"

#include <QString>
#include <QStringList>

// The backends a benchmark runs on: sqlite always, postgres when RUKNA_TEST_PG_PORT
// names a server on 127.0.0.1 (user postgres, no password).
QStringList BenchBackends();

// Runs statements on the bench PostgreSQL server's maintenance database (creating and
// dropping databases); false, with the reason on stderr, at the first failure.
bool AdministerPostgres(const QStringList& statements);
// The settings of a database on the bench PostgreSQL server.
ConnectionSettings BenchPostgresSettings(const QString& database);

// The scale of this run: RUKNA_BENCH_SCALE (demo, small, large), small when unset.
MarketplaceScale BenchScale();

// Two members of every bench marketplace, both in Cairo with a full share of offers,
// orders in every state and surplus postings; their password is "bench-password".
inline const QString kBenchPharmacy = QStringLiteral("1001234567");
inline const QString kBenchWarehouse = QStringLiteral("1007654321");

// The generated marketplace of the bench scale, installed as the program-wide
// connection while this object lives. It is generated once per scale and kept
// (a SQLite file in RUKNA_BENCH_DATA, default <temp>/rukna-bench; a PostgreSQL database
// rukna_bench_<scale>_v<n>); each BenchMarketplace works on its own copy of it, which
// it may change freely and which goes when it does. Progress and errors go to stderr.
class BenchMarketplace {
public:
    explicit BenchMarketplace(const QString& backend);
    ~BenchMarketplace();
    BenchMarketplace(const BenchMarketplace&) = delete;
    BenchMarketplace& operator=(const BenchMarketplace&) = delete;

    // False when the marketplace could not be made or opened (the reason is on stderr).
    bool ready() const { return ready_; }
    const QString& backend() const { return backend_; }
    const MarketplaceScale& scale() const { return scale_; }
    // PostgreSQL: the kept database the working copy was made from.
    const QString& keptDatabase() const { return kept_; }

private:
    bool prepareSqlite();
    bool preparePostgres();

    QString backend_;
    MarketplaceScale scale_;
    QString workingCopy_; // the SQLite file or PostgreSQL database to remove at the end
    QString kept_;
    bool ready_ = false;
};
