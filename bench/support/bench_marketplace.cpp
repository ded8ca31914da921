/*
 * Builds, keeps and copies the generated bench marketplace for one backend, and installs the copy
 * as the program-wide gateway. BenchMarketplace's constructor calls prepareSqlite or
 * preparePostgres. Each first makes the kept marketplace if it is missing, by running Generate
 * under a partial name that is renamed once complete. It then makes a per-process working copy and
 * hands it to UseDatabase. Maintenance gives PostgreSQL a short-lived plain connection under one
 * fixed name, so two instances must never exist at once. The destructor uninstalls the gateway
 * before it removes the working copy.
 */
#include "support/bench_marketplace.h"

#include "catalogue/drug_catalogue.h"
#include "data/gateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

namespace {

// Raised whenever the generator's output changes, so that kept marketplaces are remade.
constexpr int kGeneratorVersion = 2;
// Given to both known members, so that benchmarks can sign in as kBenchPharmacy or
// kBenchWarehouse.
const QString kBenchPassword = QStringLiteral("bench-password");

void Say(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Created if missing on every call, so callers may write into it at once.
QString DataFolder() {
    QString folder = qEnvironmentVariable("RUKNA_BENCH_DATA");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("rukna-bench"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

ConnectionSettings BenchPostgresSettings(const QString& database) {
    ConnectionSettings settings;
    settings.backend = Backend::Postgres;
    settings.server = QStringLiteral("127.0.0.1");
    // An unset variable gives port 0; preparePostgres stops in that case before any settings are
    // used.
    settings.port = qEnvironmentVariableIntValue("RUKNA_TEST_PG_PORT");
    settings.database = database;
    settings.user = QStringLiteral("postgres");
    return settings;
}

namespace {

MarketplaceOptions BenchOptions(const MarketplaceScale& scale) {
    MarketplaceOptions options;
    options.scale = scale;
    // Both known members get fixed identifiers, so benchmarks find them in a marketplace of any
    // scale.
    options.pharmacy = KnownMember{kBenchPharmacy, QStringLiteral("صيدلية القياس"), kBenchPassword};
    options.warehouse =
        KnownMember{kBenchWarehouse, QStringLiteral("مخازن القياس للادوية"), kBenchPassword};
    options.progress = [](const QString& text) { Say(QStringLiteral("  ") + text); };
    return options;
}

bool Generate(const ConnectionSettings& settings, const MarketplaceScale& scale) {
    // An empty name at index 1 is taken to mean that the catalogue is not loaded yet; it is loaded
    // once so the generator can draw from it.
    if (DrugCatalogue[1].Name.isEmpty())
        LoadDrugCatalogue();
    Say(QStringLiteral("generating the %1 bench marketplace on %2 (once; kept for later runs)")
            .arg(scale.name, BackendName(settings.backend)));
    Gateway gateway(settings, QStringLiteral("bench-generator"));
    gateway.setErrorSink(Say);
    const auto error = GenerateMarketplace(gateway, BenchOptions(scale));
    if (error)
        Say(QStringLiteral("generation failed: %1").arg(*error));
    return !error;
}

// Statements on the server's maintenance database (creating and dropping databases),
// on a plain connection: the gateway would add the marketplace's tables to it.
class Maintenance {
public:
    Maintenance() {
        const ConnectionSettings settings = BenchPostgresSettings(QStringLiteral("postgres"));
        // A connection registered under kName, not a Gateway, so no marketplace tables are set up
        // on the maintenance database.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kName);
        db.setHostName(settings.server);
        db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        // Only warnings and above reach the client, so notices such as the one DROP DATABASE IF
        // EXISTS gives for a missing database stay quiet.
        db.setConnectOptions(QStringLiteral("options=-cclient_min_messages=warning"));
        // A failed open is only reported; the object still exists, and each later run or exists
        // call then fails.
        if (!db.open())
            Say(db.lastError().text());
    }
    ~Maintenance() {
        // database(kName, false) fetches the connection without reopening it; the queries made in
        // run and exists have ended by now, so removeDatabase finds no user.
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    Maintenance(const Maintenance&) = delete;
    Maintenance& operator=(const Maintenance&) = delete;

    bool run(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        if (query.exec(statement))
            return true;
        Say(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
        return false;
    }
    bool exists(const QString& database) {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        query.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        query.addBindValue(database);
        // False both when the database is missing and when the query fails; a broken connection
        // therefore leads to a generation attempt that fails with its own message.
        return query.exec() && query.next();
    }

private:
    inline static const QString kName = QStringLiteral("bench-maintenance");
};

void UseDatabase(const ConnectionSettings& settings) {
    InstallGateway(std::make_unique<Gateway>(settings));
    DbConnection().setErrorSink(Say);
}

} // namespace

bool AdministerPostgres(const QStringList& statements) {
    // Each call opens its own maintenance connection and closes it on return, so separate calls
    // never share a session.
    Maintenance maintenance;
    for (const QString& statement : statements)
        if (!maintenance.run(statement))
            return false;
    return true;
}

QStringList BenchBackends() {
    QStringList backends{QStringLiteral("sqlite")};
    if (qEnvironmentVariableIntValue("RUKNA_TEST_PG_PORT") > 0)
        backends << QStringLiteral("postgres");
    return backends;
}

MarketplaceScale BenchScale() {
    const QString name = qEnvironmentVariable("RUKNA_BENCH_SCALE", QStringLiteral("small"));
    if (const auto scale = ScaleNamed(name))
        return *scale;
    Say(QStringLiteral("unknown RUKNA_BENCH_SCALE %1: using small").arg(name));
    return *ScaleNamed(QStringLiteral("small"));
}

BenchMarketplace::BenchMarketplace(const QString& backend)
    : backend_(backend), scale_(BenchScale()) {
    // Any backend name other than "postgres" is treated as SQLite; ready_ is true only when
    // preparing and opening both succeed.
    ready_ = backend == QLatin1String("postgres") ? preparePostgres() : prepareSqlite();
    if (ready_)
        ready_ = DbConnection().open();
}

BenchMarketplace::~BenchMarketplace() {
    // Removed first so that its connection to the working copy is closed before the copy is
    // dropped or deleted; PostgreSQL refuses to drop a database that has connections.
    InstallGateway(nullptr);
    if (workingCopy_.isEmpty())
        return;
    if (backend_ == QLatin1String("postgres"))
        AdministerPostgres({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(workingCopy_)});
    else
        QFile::remove(workingCopy_);
}

bool BenchMarketplace::prepareSqlite() {
    const QDir folder(DataFolder());
    // The small scale gives marketplace-small-v2.sqlite; raising kGeneratorVersion changes the
    // name, so an older file is no longer used.
    const QString kept = folder.filePath(
        QStringLiteral("marketplace-%1-v%2.sqlite").arg(scale_.name).arg(kGeneratorVersion));
    if (!QFile::exists(kept)) {
        // Generated under another name and renamed when complete, so that a broken
        // run never leaves a partial marketplace behind.
        const QString partial = kept + QStringLiteral(".partial");
        // A partial file left by an interrupted run is discarded, so generation starts from an
        // empty database.
        QFile::remove(partial);
        ConnectionSettings settings;
        settings.sqlitePath = partial;
        if (!Generate(settings, scale_) || !QFile::rename(partial, kept))
            return false;
    }
    // The process id keeps the copies of concurrent benchmark processes apart, e.g.
    // work-small-4242.sqlite.
    workingCopy_ = folder.filePath(QStringLiteral("work-%1-%2.sqlite")
                                       .arg(scale_.name)
                                       .arg(QCoreApplication::applicationPid()));
    // QFile::copy does not overwrite, so a stale copy with the same name is removed first.
    QFile::remove(workingCopy_);
    if (!QFile::copy(kept, workingCopy_)) {
        Say(QStringLiteral("cannot copy %1 to %2").arg(kept, workingCopy_));
        // Cleared so that the destructor does not delete a file this object did not create.
        workingCopy_.clear();
        return false;
    }
    ConnectionSettings settings;
    settings.sqlitePath = workingCopy_;
    UseDatabase(settings);
    return true;
}

bool BenchMarketplace::preparePostgres() {
    if (qEnvironmentVariableIntValue("RUKNA_TEST_PG_PORT") <= 0) {
        Say(QStringLiteral("no PostgreSQL server: set RUKNA_TEST_PG_PORT"));
        return false;
    }
    const QString kept =
        QStringLiteral("rukna_bench_%1_v%2").arg(scale_.name).arg(kGeneratorVersion);
    // The temporary Maintenance is destroyed at the end of the condition, before
    // AdministerPostgres registers a connection under the same name.
    if (!Maintenance().exists(kept)) {
        const QString partial = kept + QStringLiteral("_partial");
        if (!AdministerPostgres({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(partial),
                                 QStringLiteral("CREATE DATABASE %1").arg(partial)}) ||
            !Generate(BenchPostgresSettings(partial), scale_) ||
            !AdministerPostgres(
                {QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(partial, kept)}))
            return false;
    }
    const QString copy =
        QStringLiteral("rukna_bench_work_%1").arg(QCoreApplication::applicationPid());
    // TEMPLATE has the server copy the kept database whole instead of generating it again; the
    // generator's gateway ended inside Generate, so no session of ours holds the template.
    if (!AdministerPostgres({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copy),
                             QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copy, kept)}))
        return false;
    // Set only once the database exists, so a failed CREATE leaves nothing for the destructor to
    // drop.
    workingCopy_ = copy;
    kept_ = kept;
    UseDatabase(BenchPostgresSettings(copy));
    return true;
}
