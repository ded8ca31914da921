// The discount search on a large marketplace: the whole path of the trading screen
// (query, reserved sums, grid fill, sort) against the bare statement, run in turns.
// Fill the database first with generate_marketplace (see bench/README.md), then:
//   bench_search --sqlite PATH            or   bench_search --host 127.0.0.1 --port N --database D
// The password of a server comes from RUKNA_DB_PASSWORD.
#include "app/app_look.h"
#include "app/current_account.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/form_compare_disc.h"
#include "purchasing/offer_search.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

void Print(const QString& text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

QString First(const QString& sql, const QVariantList& values = {}) {
    auto query = SelectSql(sql, values);
    return query && query->next() ? FieldText(query->value(0)) : QString();
}

// The governorate with the most offers.
QString LargestGovernorate() {
    return First(QStringLiteral("SELECT mohafaza FROM duzozedoopera GROUP BY mohafaza ORDER BY "
                                "COUNT(*) DESC") +
                 DbConnection().dialect().limitSuffix(1));
}

// A word of the governorate's drug names that about one offer in a hundred carries
// (the count printed afterwards is the LIKE's own).
QString FragmentNearOnePercent(const QString& governorate) {
    std::map<QString, int> words;
    int offers = 0;
    if (auto query =
            SelectSql(QStringLiteral("SELECT drugname FROM duzozedoopera WHERE mohafaza = ?"),
                      {governorate})) {
        while (query->next()) {
            ++offers;
            QStringList seen = FieldText(query->value(0)).toLower().split(QLatin1Char(' '));
            seen.removeDuplicates();
            for (const QString& word : seen) {
                if (word.size() >= 4)
                    ++words[word];
            }
        }
    }
    QString best;
    double bestDistance = 1;
    for (const auto& [word, count] : words) {
        const double distance = std::abs(double(count) / std::max(offers, 1) - 0.01);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = word;
        }
    }
    return best;
}

// The statement with its values written in as the driver quotes them, for EXPLAIN only
// (PostgreSQL does not prepare EXPLAIN).
QString WithLiterals(QString sql, const QVariantList& values) {
    const QSqlDriver* driver = DbConnection().database().driver();
    for (const QVariant& value : values) {
        QSqlField field(QStringLiteral("v"), value.metaType());
        field.setValue(value);
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, driver->formatValue(field));
    }
    return sql;
}

void PrintPlan(const QString& sql, const QVariantList& values) {
    const bool sqlite = DbConnection().settings().backend == Backend::Sqlite;
    auto plan = sqlite ? SelectSql(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values)
                       : SelectSql(QStringLiteral("EXPLAIN ") + WithLiterals(sql, values));
    if (!plan)
        return;
    while (plan->next())
        Print(QStringLiteral("  ") + plan->value(sqlite ? 3 : 0).toString());
}

// Runs the statement and reads every value of every row, as any caller must.
int RunBare(const QString& sql, const QVariantList& values) {
    auto query = SelectSql(sql, values);
    int rows = 0;
    while (query && query->next()) {
        for (int c = 0; c < 8; ++c)
            query->value(c);
        ++rows;
    }
    return rows;
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double Milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyArabicLook(app);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("SQLite file."),
                                    QStringLiteral("path"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("PostgreSQL server."),
                                  QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("PostgreSQL port."),
                                  QStringLiteral("port"), QStringLiteral("5432"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("PostgreSQL database."),
                                      QStringLiteral("name"), QStringLiteral("rukna"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("PostgreSQL user."),
                                  QStringLiteral("user"), QStringLiteral("postgres"));
    const QCommandLineOption fragment(QStringLiteral("fragment"),
                                      QStringLiteral("Search text (default: a word in about 1% of "
                                                     "the governorate's offers)."),
                                      QStringLiteral("text"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Timed runs of each."),
                                  QStringLiteral("n"), QStringLiteral("30"));
    parser.addOptions({sqlite, host, port, database, user, fragment, runs});
    parser.process(app);

    ConnectionSettings settings;
    if (parser.isSet(host)) {
        settings.backend = Backend::Postgres;
        settings.server = parser.value(host);
        settings.port = parser.value(port).toInt();
        settings.database = parser.value(database);
        settings.user = parser.value(user);
        settings.password = qEnvironmentVariable("RUKNA_DB_PASSWORD");
    } else if (parser.isSet(sqlite)) {
        settings.sqlitePath = parser.value(sqlite);
    } else {
        parser.showHelp(1);
    }
    auto gateway = std::make_unique<Gateway>(settings);
    gateway->setErrorSink([](const QString& error) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(error));
    });
    InstallGateway(std::move(gateway));
    if (!OpenConnection())
        return 1;

    Print(QStringLiteral("%1: %2 offers, %3 order lines")
              .arg(BackendName(settings.backend),
                   First(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                   First(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy"))));
    const QString governorate = LargestGovernorate();
    QString typed = parser.value(fragment);
    if (typed.isEmpty())
        typed = FragmentNearOnePercent(governorate);
    const QVariantList values{SearchPattern(typed), governorate};
    const QString sql = OfferSearchSql(DbConnection().dialect());
    Print(
        QStringLiteral("largest governorate %1: %2 offers; fragment \"%3\" matches %4 of them")
            .arg(
                governorate,
                First(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE mohafaza = ?"),
                      {governorate}),
                typed,
                First(
                    QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE %1 AND mohafaza = ?")
                        .arg(DbConnection().dialect().likeIgnoringCase(QStringLiteral("drugname"))),
                    values)));
    Print(QStringLiteral("query plan of the search:"));
    PrintPlan(sql, values);

    CurrentAccount.storeid = QStringLiteral("1");
    CurrentAccount.storename = QStringLiteral("bench");
    CurrentAccount.storetype = 1;
    CurrentAccount.mohafaza = governorate;
    FormCompareDisc screen;
    screen.findChild<QLineEdit*>(QStringLiteral("TextSearchDrugs"))->setText(typed);

    const int count = std::max(1, parser.value(runs).toInt());
    std::vector<double> bare;
    std::vector<double> whole;
    int rows = 0;
    for (int i = -3; i < count; ++i) { // three rounds to warm the caches
        QElapsedTimer timer;
        timer.start();
        rows = RunBare(sql, values);
        const double bareTime = Milliseconds(timer);
        timer.restart();
        screen.SearchOffers();
        const double wholeTime = Milliseconds(timer);
        if (i >= 0) {
            bare.push_back(bareTime);
            whole.push_back(wholeTime);
        }
    }
    const double bareMedian = Median(bare);
    const double wholeMedian = Median(whole);
    Print(
        QStringLiteral("%1 offers listed; median of %2 runs: bare query %3 ms, whole search %4 ms, "
                       "ratio %5")
            .arg(rows)
            .arg(count)
            .arg(bareMedian, 0, 'f', 2)
            .arg(wholeMedian, 0, 'f', 2)
            .arg(wholeMedian / bareMedian, 0, 'f', 3));
    return 0;
}
