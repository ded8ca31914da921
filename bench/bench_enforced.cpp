// The trading screen's search and order placement on a server-enforced marketplace (the
// pharmacy logged in as its own member role, every row guarded by the server's policies,
// the reserved sums and the order through the server's functions) against the same work
// on a shared login, on copies of the same bench marketplace, in one run; directly and
// through PgBouncer in transaction mode when RUKNA_TEST_PGBOUNCER_PORT names one. Medians
// and 95th percentiles; target: at most 1.2x. Then the login (a SCRAM-SHA-256 connect as
// the member, as the desk opens it) against a bare SCRAM connect of the guest login.
// Needs PostgreSQL. The enforced marketplace is set up once per scale and kept beside the
// generated one (its member roles live on the server).
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/server_setup.h"
#include "purchasing/offer_search.h"
#include "purchasing/order_placement.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"
#include "support/search_fragment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 30;
constexpr int kLoginRuns = 20;
const QString kBenchPassword = QStringLiteral("bench-password");
const QString kGuestPassword = QStringLiteral("bench-guest-password");

void Print(const QString& text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

double Percentile95(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * double(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

struct Timings {
    std::vector<double> shared;
    std::vector<double> enforced;
    double peakMb = 0;
};

// The two alternately, runs times each after one untimed warm-up of each; the peak memory
// over the enforced runs.
Timings Alternate(int runs, const std::function<void()>& shared,
                  const std::function<void()>& enforced) {
    Timings timings;
    shared();
    enforced();
    for (int i = 0; i < runs; ++i) {
        timings.shared.push_back(ElapsedMs(shared));
        ResetPeakMemory();
        timings.enforced.push_back(ElapsedMs(enforced));
        timings.peakMb = std::max(timings.peakMb, PeakMemoryMb());
    }
    return timings;
}

void Report(const QString& scenario, const Timings& timings) {
    PrintResult(scenario, QStringLiteral("postgres"), MedianOf(timings.shared),
                MedianOf(timings.enforced), timings.peakMb);
    PrintResult(scenario + QStringLiteral("_p95"), QStringLiteral("postgres"),
                Percentile95(timings.shared), Percentile95(timings.enforced), timings.peakMb);
}

QString First(Gateway& gateway, const QString& sql, const QVariantList& values = {}) {
    auto query = gateway.select(sql, values);
    return query && query->next() ? FieldText(query->value(0)) : QString();
}

// The enforced copy of the kept marketplace, set up once and kept; a working copy of it
// for this run. Its name, or nothing when it could not be made.
std::optional<QString> EnforcedWorkingCopy(const BenchMarketplace& market) {
    const QString kept = market.keptDatabase() + QStringLiteral("_enforced");
    if (First(DbConnection(), QStringLiteral("SELECT datname FROM pg_database WHERE datname = ?"),
              {kept})
            .isEmpty()) {
        const QString partial = kept + QStringLiteral("_partial");
        Print(QStringLiteral("setting up the server-enforced marketplace %1").arg(kept));
        if (!AdministerPostgres({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(partial),
                                 QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                                     .arg(partial, market.keptDatabase())}))
            return std::nullopt;
        ServerSetupReport report;
        const double ms = ElapsedMs(
            [&] { report = SetupEnforcedServer(BenchPostgresSettings(partial), kGuestPassword); });
        for (const QString& line : report.lines)
            Print(QStringLiteral("  ") + line);
        Print(QStringLiteral("set-up took %1 s").arg(ms / 1000, 0, 'f', 1));
        if (!report.applied ||
            !AdministerPostgres(
                {QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(partial, kept)}))
            return std::nullopt;
    }
    const QString work =
        QStringLiteral("rukna_bench_enforced_%1").arg(QCoreApplication::applicationPid());
    if (!AdministerPostgres({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(work),
                             QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(work, kept)}))
        return std::nullopt;
    return work;
}

// The member's first password, as the operator gives it (a verifier made here), and the
// guest's, which a set-up made in an earlier run may have left different.
bool GivePasswords(const QString& database, const QString& role) {
    Gateway admin(BenchPostgresSettings(database), QStringLiteral("bench_enforced_admin"));
    admin.setErrorSink([](const QString& error) { Print(error); });
    if (!admin.open())
        return false;
    for (const auto& [login, password] :
         {std::pair{role, kBenchPassword},
          std::pair{QStringLiteral("rukna_guest"), kGuestPassword}}) {
        const auto verifier = ScramVerifier(admin.database(), login, password);
        if (!verifier ||
            !admin.execute(
                QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'").arg(login, *verifier)))
            return false;
    }
    return true;
}

// What a search shows, row by row, to compare the two logins' results.
QStringList Shown(const StoreResult<std::vector<FoundOffer>>& found) {
    QStringList rows;
    for (const FoundOffer& o : found.value_or(std::vector<FoundOffer>{}))
        rows.append(
            QStringList{o.storeid, o.drugname, o.price, o.diskout, o.quant, o.reserved}.join(
                QLatin1Char('|')));
    return rows;
}

// A bare SCRAM connect and close of a login, as any client pays for it.
void ConnectAndClose(ConnectionSettings settings) {
    const QString name = QStringLiteral("bench_bare_login");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(settings.server);
        db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        if (!db.open())
            Print(QStringLiteral("bare login failed"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool BenchEnforced() {
    BenchMarketplace market(QStringLiteral("postgres"));
    if (!market.ready())
        return false;
    Gateway& shared = DbConnection();
    ActingMember pharmacy;
    pharmacy.number = kBenchPharmacy;
    pharmacy.type = 1;
    if (auto account = shared.select(QStringLiteral("SELECT storename, mohafaza, markaz FROM "
                                                    "duzozedomydata WHERE storeid = ?"),
                                     {kBenchPharmacy});
        account && account->next()) {
        pharmacy.name = FieldText(account->value(0));
        pharmacy.governorate = FieldText(account->value(1));
        pharmacy.district = FieldText(account->value(2));
    }
    const QString typed = FragmentNearOnePercent(pharmacy.governorate);
    const auto work = EnforcedWorkingCopy(market);
    if (!work || !GivePasswords(*work, MemberRole(kBenchPharmacy)))
        return false;

    ConnectionSettings member = BenchPostgresSettings(*work);
    member.user = MemberRole(kBenchPharmacy);
    member.password = kBenchPassword;
    std::vector<std::pair<QString, ConnectionSettings>> logins{{QString(), member}};
    if (const int port = qEnvironmentVariableIntValue("RUKNA_TEST_PGBOUNCER_PORT"); port > 0) {
        ConnectionSettings pooled = member;
        pooled.port = port;
        pooled.transactionPooling = true;
        logins.emplace_back(QStringLiteral("_pgbouncer"), pooled);
    }

    bool ok = true;
    Print(QStringLiteral("pharmacy %1 in %2 searches \"%3\"; target at most 1.2x")
              .arg(kBenchPharmacy, pharmacy.governorate, typed));
    for (const auto& [suffix, settings] : logins) {
        Gateway enforced(settings, QStringLiteral("bench_member"));
        enforced.setErrorSink([](const QString& error) { Print(error); });
        if (!enforced.open() || !enforced.serverEnforced()) {
            Print(QStringLiteral("the member could not log in to the enforced marketplace"));
            return false;
        }
        const QStringList sharedRows = Shown(SearchOffers(shared, pharmacy, typed));
        const QStringList enforcedRows = Shown(SearchOffers(enforced, pharmacy, typed));
        Print(QStringLiteral("%1 offers found").arg(sharedRows.size()));
        if (sharedRows.isEmpty() || sharedRows != enforcedRows) {
            Print(QStringLiteral("the two logins found different offers"));
            ok = false;
        }
        Report(QStringLiteral("enforced_search") + suffix,
               Alternate(
                   kRuns, [&] { SearchOffers(shared, pharmacy, typed); },
                   [&] { SearchOffers(enforced, pharmacy, typed); }));

        // An offer with stock to spare; each order replaces the pharmacy's line before.
        const auto found =
            SearchOffers(shared, pharmacy, typed).value_or(std::vector<FoundOffer>{});
        const auto spare = std::find_if(found.begin(), found.end(), [](const FoundOffer& o) {
            return o.quant.toDouble() - o.reserved.toDouble() >= 2;
        });
        if (spare == found.end()) {
            Print(QStringLiteral("no offer with stock to spare"));
            return false;
        }
        const OrderRequest request{spare->storename,        spare->storeid,
                                   spare->drugname,         spare->diskout.toDouble(),
                                   spare->price.toDouble(), 1};
        int refused = 0;
        Report(QStringLiteral("enforced_order") + suffix,
               Alternate(
                   kRuns,
                   [&] {
                       refused += PlaceOrder(shared, pharmacy, request,
                                             QDateTime::currentDateTime()) != OrderOutcome::Placed;
                   },
                   [&] {
                       refused += PlaceOrder(enforced, pharmacy, request,
                                             QDateTime::currentDateTime()) != OrderOutcome::Placed;
                   }));
        if (refused > 0) {
            Print(QStringLiteral("%1 orders were not placed").arg(refused));
            ok = false;
        }
    }

    // The login: the member as the desk opens it, against a bare SCRAM connect of the guest.
    for (const auto& [suffix, settings] : logins) {
        ConnectionSettings guest = settings;
        guest.user = QStringLiteral("rukna_guest");
        guest.password = kGuestPassword;
        const Timings timings = Alternate(
            kLoginRuns, [&] { ConnectAndClose(guest); },
            [&] {
                Gateway desk(settings, QStringLiteral("bench_login"));
                desk.setErrorSink([](const QString& error) { Print(error); });
                if (!desk.open() || !desk.serverEnforced())
                    Print(QStringLiteral("member login failed"));
            });
        PrintResult(QStringLiteral("login_scram") + suffix, QStringLiteral("postgres"),
                    MedianOf(timings.shared), MedianOf(timings.enforced), timings.peakMb);
    }
    AdministerPostgres({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(*work)});
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!BenchBackends().contains(QStringLiteral("postgres"))) {
        Print(QStringLiteral("bench_enforced needs PostgreSQL: set RUKNA_TEST_PG_PORT"));
        return 1;
    }
    return BenchEnforced() ? 0 : 1;
}
