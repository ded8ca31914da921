// Generates a deterministic marketplace into SQLite or PostgreSQL, for benchmarks and
// for trying the program: see bench/README.md.
#include "catalogue/drug_catalogue.h"
#include "data/gateway.h"
#include "support/marketplace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Flushes after each line so that progress appears in order and at once, even when stdout is a
// pipe or a file; it also serves as the generator's progress callback below.
void Print(const QString& text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Returns 1 so that main can hand the result straight back as its exit status.
int Fail(const QString& text) {
    std::fprintf(stderr, "generate_marketplace: %s\n", qPrintable(text));
    return 1;
}

// A known account from "NUMBER" and the shared demo password.
std::optional<KnownMember> Known(const QString& number, const QString& name,
                                 const QString& password) {
    // An option that was not given yields an empty number, and then no known account of that kind
    // is made.
    if (number.isEmpty())
        return std::nullopt;
    return KnownMember{number, name, password};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Fills an empty Rukna database with a deterministic marketplace. The database "
        "password, if any, comes from RUKNA_DB_PASSWORD."));
    parser.addHelpOption();
    // Registers an option that takes a value. Its fallback is what parser.value() returns when the
    // option is absent, so options without one read as empty text.
    const auto value = [&parser](const char* name, const char* help, const char* valueName,
                                 const QString& fallback = {}) {
        QCommandLineOption option(QString::fromLatin1(name), QString::fromLatin1(help),
                                  QString::fromLatin1(valueName), fallback);
        parser.addOption(option);
        return option;
    };
    const auto sqlite = value("sqlite", "SQLite database file to fill.", "path");
    const auto host = value("host", "PostgreSQL server (instead of --sqlite).", "host");
    const auto port = value("port", "PostgreSQL port.", "port", QStringLiteral("5432"));
    const auto database =
        value("database", "PostgreSQL database.", "name", QStringLiteral("rukna"));
    const auto user = value("user", "PostgreSQL user.", "user", QStringLiteral("postgres"));
    const auto scale =
        value("scale", "demo, small, large or national.", "name", QStringLiteral("small"));
    const auto pharmacies = value("pharmacies", "Number of pharmacies.", "n");
    const auto warehouses = value("warehouses", "Number of warehouses.", "n");
    const auto offers = value("offers", "Number of offers.", "n");
    const auto orderLines = value("order-lines", "Number of order lines.", "n");
    const auto surplus = value("surplus", "Number of surplus postings.", "n");
    const auto seed = value("seed", "Seed of the generator.", "n", QStringLiteral("20250630"));
    const auto today = value("today", "The day the data is seen from (YYYY-MM-DD).", "date",
                             QStringLiteral("2025-06-30"));
    const auto memberPassword =
        value("member-password", "Password of every generated member (default: none).", "text");
    const auto demoPharmacy = value("demo-pharmacy", "User number of a known pharmacy.", "number");
    const auto demoWarehouse =
        value("demo-warehouse", "User number of a known warehouse.", "number");
    const auto operatorAccount =
        value("operator", "User number of the operator's account.", "number");
    const auto demoPassword = value("demo-password", "Password of the known accounts.", "text");
    // A plain flag with no value, so it can only be tested with isSet.
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("Delete the SQLite file, or drop the four "
                                                    "tables, before generating."));
    parser.addOption(replace);
    // process() handles --help and unknown options itself and ends the program, so the code below
    // sees only parsed options.
    parser.process(app);

    MarketplaceOptions options;
    // An unknown scale name gives an empty optional, and the error then lists the accepted names.
    const auto named = ScaleNamed(parser.value(scale));
    if (!named)
        return Fail(QStringLiteral("unknown scale %1 (%2)")
                        .arg(parser.value(scale), ScaleNames().join(QStringLiteral(", "))));
    options.scale = *named;
    // Leaves the field as the scale set it when the option is absent. Otherwise it accepts only a
    // whole number of zero or more, read as qint64 and cast to the field's own type. For example,
    // --offers 5000 sets 5000, while --offers -3 or --offers 1.5 returns false.
    const auto override = [&parser](const QCommandLineOption& option, auto& field) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const qint64 number = parser.value(option).toLongLong(&ok);
        if (!ok || number < 0)
            return false;
        field = static_cast<std::remove_reference_t<decltype(field)>>(number);
        return true;
    };
    // The || chain stops at the first bad option, so later overrides are not applied, and every
    // failure shares one message.
    if (!override(pharmacies, options.scale.pharmacies) ||
        !override(warehouses, options.scale.warehouses) ||
        !override(offers, options.scale.offers) ||
        !override(orderLines, options.scale.orderLines) ||
        !override(surplus, options.scale.surplusPostings) || !override(seed, options.seed))
        return Fail(QStringLiteral("counts and the seed are whole numbers"));
    // An unparsable --today gives an invalid QDate, and the program stops rather than generating
    // with no day.
    options.today = QDate::fromString(parser.value(today), Qt::ISODate);
    if (!options.today.isValid())
        return Fail(QStringLiteral("--today takes a date YYYY-MM-DD"));
    options.memberPassword = parser.value(memberPassword);
    // One password serves all three known accounts. It is required only if at least one of them is
    // named.
    const QString password = parser.value(demoPassword);
    if ((parser.isSet(demoPharmacy) || parser.isSet(demoWarehouse) ||
         parser.isSet(operatorAccount)) &&
        password.isEmpty())
        return Fail(QStringLiteral("known accounts need --demo-password"));
    options.pharmacy =
        Known(parser.value(demoPharmacy), QStringLiteral("صيدلية التجربة"), password);
    options.warehouse =
        Known(parser.value(demoWarehouse), QStringLiteral("مخازن التجربة للادوية"), password);
    options.operatorAccount =
        Known(parser.value(operatorAccount), QStringLiteral("ادارة ركنة"), password);
    options.progress = Print;

    ConnectionSettings settings;
    // --host is checked first, so it wins when both --host and --sqlite are given.
    if (parser.isSet(host)) {
        settings.backend = Backend::Postgres;
        settings.server = parser.value(host);
        settings.port = parser.value(port).toInt();
        settings.database = parser.value(database);
        settings.user = parser.value(user);
        // The database password is taken only from the environment, never from the command line.
        settings.password = qEnvironmentVariable("RUKNA_DB_PASSWORD");
    } else if (parser.isSet(sqlite)) {
        settings.sqlitePath = parser.value(sqlite);
        // With --replace the old file is removed before opening, so the gateway starts on a fresh
        // file. A file that does not exist is not an error.
        if (parser.isSet(replace) && QFile::exists(settings.sqlitePath) &&
            !QFile::remove(settings.sqlitePath))
            return Fail(QStringLiteral("cannot delete %1").arg(settings.sqlitePath));
    } else {
        return Fail(QStringLiteral("name a database: --sqlite PATH or --host HOST"));
    }

    LoadDrugCatalogue();
    Gateway gateway(settings, QStringLiteral("generator"));
    // Keeps the last error text the gateway reports, so that the Fail messages below can quote why
    // opening failed.
    QString reported;
    gateway.setErrorSink([&reported](const QString& text) { reported = text; });
    if (!gateway.open())
        return Fail(QStringLiteral("cannot open the database: %1").arg(reported));
    // For PostgreSQL, --replace drops the four tables instead of a file. The results of the DROP
    // statements are not checked; only the reopening is, and its failure message treats reopening
    // as what re-creates the tables.
    if (parser.isSet(replace) && settings.backend == Backend::Postgres) {
        for (const char* table :
             {"duzozedomydata", "duzozedoopera", "duzozedobuy", "duzozedorawakid"}) {
            QSqlQuery drop(gateway.database());
            gateway.run(drop, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)),
                        {});
        }
        gateway.close();
        if (!gateway.open())
            return Fail(QStringLiteral("cannot re-create the tables: %1").arg(reported));
    }

    Print(QStringLiteral("generating the %1 marketplace into %2")
              .arg(options.scale.name, BackendName(settings.backend)));
    MarketplaceSummary summary;
    // A returned error text means the generation failed; an empty optional means success, with the
    // summary filled.
    if (const auto error = GenerateMarketplace(gateway, options, &summary))
        return Fail(*error);
    Print(QStringLiteral("%1 accounts, %2 offers, %3 order lines (basket %4, prepared %5, "
                         "executed %6, arrived %7), %8 surplus postings with %9 reservations")
              .arg(summary.accounts)
              .arg(summary.offers)
              .arg(summary.orderLines)
              .arg(summary.basketLines)
              .arg(summary.preparedLines)
              .arg(summary.executedLines)
              .arg(summary.arrivedLines)
              .arg(summary.surplusPostings)
              .arg(summary.reservations));
    // A fixed-form closing line with the scale, backend and seconds to one decimal, printed only
    // on success.
    Print(QStringLiteral("GENERATED %1 %2 %3 s")
              .arg(options.scale.name, BackendName(settings.backend))
              .arg(summary.seconds, 0, 'f', 1));
    return 0;
}
