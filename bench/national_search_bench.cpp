// The discount search on the national marketplace (generate_marketplace --scale national,
// PostgreSQL): a Cairo pharmacy types fragments of three characters or more (common,
// rare, absent, Latin, every spelling the folding joins) and the store's own search runs
// through the server's dictionary of names and its trigram index, then, in the same run,
// the same folded search without them, folding each Cairo offer's name as it is read.
// Both must list the same best discounts. Goals: p95 at most 50 ms with the index, and
// at least 20x faster than without it. Not part of scripts/bench.sh: it needs the
// national database (bench/README.md).
//
// Usage: national_search_bench [--database NAME] [--runs N] [--unindexed-runs N]
// on the PostgreSQL server of RUKNA_TEST_PG_PORT (127.0.0.1, user postgres).
// RESULT national_search_<fragment> postgres <without_index_ms> <with_index_ms> <peak_mb>,
// medians; the p95 lines carry the p95 over every fragment's runs.
#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/statement_literals.h"
#include "purchasing/offer_search.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

void Print(const QString& text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The governorate used both by the searching member and by the count queries, so the counts
// describe the same offers the search sees.
const QString kCairo = QStringLiteral("القاهرة");

// One typed search and the timings of both ways. discounts is set by its first successful search,
// and every later search of either way must reproduce it.
struct Fragment {
    QString label; // one word, for the RESULT line
    QString typed;
    std::vector<double> indexedMs;
    std::vector<double> unindexedMs;
    QString discounts; // the best discounts listed, as a check that both ways agree
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())) - 1);
    return values[std::min(at, values.size() - 1)];
}

// First column of the first row as text. It is empty when the query fails or returns no rows.
QString First(Gateway& gateway, const QString& sql, const QVariantList& values = {}) {
    auto query = gateway.select(sql, values);
    return query && query->next() ? FieldText(query->value(0)) : QString();
}

// One search, through the store (the dictionary) or folding every offer's name; its time,
// and the discounts it listed.
std::optional<double> Search(Gateway& gateway, const ActingMember& member, Fragment& fragment,
                             std::vector<double>& times, bool throughDictionary) {
    QStringList discounts;
    QElapsedTimer timer;
    timer.start();
    // The dictionary way runs the store's SearchOffers. The other way runs the search statement
    // built with an empty second argument, binds the folded pattern and the member's governorate,
    // and reads the discount from column 4. Both times include reading every row.
    if (throughDictionary) {
        const auto offers = SearchOffers(gateway, member, fragment.typed);
        if (!offers)
            return std::nullopt;
        for (const FoundOffer& offer : *offers)
            discounts << offer.diskout;
    } else {
        auto query = gateway.select(OfferSearchSql(gateway, QString()),
                                    {SearchPattern(fragment.typed), member.governorate});
        if (!query)
            return std::nullopt;
        while (query->next())
            discounts << FieldText(query->value(4));
    }
    // The time is taken before the comparison, so the check's string work is not counted.
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // The joined list, in order, must equal the first one recorded for this fragment. A mismatch
    // returns nullopt without recording a time, and the caller turns that into a failed run.
    if (!fragment.discounts.isEmpty() && fragment.discounts != discounts.join(QLatin1Char(' '))) {
        Print(QStringLiteral("%1: the two ways listed different discounts").arg(fragment.label));
        return std::nullopt;
    }
    fragment.discounts = discounts.join(QLatin1Char(' '));
    times.push_back(ms);
    return ms;
}

// EXPLAIN ANALYZE actually executes the statement, so the plan shows real timings and buffer
// counts. The bound values are written into the text as literals so that the statement runs
// without placeholders.
void PrintPlan(Gateway& gateway, const QString& typed) {
    const auto statement = PrepareOfferSearch(gateway, kCairo, typed);
    if (!statement || statement->sql.isEmpty()) {
        Print(QStringLiteral("    no name holds it: no statement"));
        return;
    }
    const QString sql =
        QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") +
        WithLiterals(statement->sql, statement->values, *gateway.database().driver());
    if (auto plan = gateway.select(sql))
        while (plan->next())
            Print(QStringLiteral("    ") + plan->value(0).toString());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Every option takes a value, and each has a default, so parser.value() is never empty for
    // these.
    const auto value = [&parser](const char* name, const char* help, const QString& fallback) {
        QCommandLineOption option(QString::fromLatin1(name), QString::fromLatin1(help),
                                  QStringLiteral("value"), fallback);
        parser.addOption(option);
        return option;
    };
    const auto database =
        value("database", "The national marketplace.", QStringLiteral("rukna_national"));
    const auto runs =
        value("runs", "Timed searches per fragment with the index.", QStringLiteral("30"));
    const auto unindexedRuns = value(
        "unindexed-runs", "Timed searches per fragment without the index.", QStringLiteral("3"));
    parser.process(app);

    const ConnectionSettings settings = BenchPostgresSettings(parser.value(database));
    Gateway gateway(settings, QStringLiteral("national-bench"));
    if (!gateway.open()) {
        Print(QStringLiteral("cannot open the national marketplace"));
        return 1;
    }
    const QString cairoOffers = First(
        gateway, QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE mohafaza = ?"), {kCairo});
    Print(QStringLiteral("%1 offers, %2 of them in Cairo; %3 order lines")
              .arg(First(gateway, QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                   cairoOffers,
                   First(gateway, QStringLiteral("SELECT COUNT(*) FROM duzozedobuy"))));
    // Without the server's name dictionary the indexed way has nothing to measure, so the bench
    // stops before timing anything.
    if (gateway.nameDictionary().isEmpty()) {
        Print(QStringLiteral("the server keeps no dictionary of names: open the database with "
                             "Rukna once, or run rukna --upgrade-database"));
        return 1;
    }
    // The dictionary's size counts its table and primary key but not its other indexes. The
    // trigram index and the offers table are sized separately for comparison.
    Print(QStringLiteral("%1: %2 names, %3; its trigram index %4 (offers: %5)")
              .arg(gateway.nameDictionary(),
                   First(gateway,
                         QStringLiteral("SELECT COUNT(*) FROM %1").arg(gateway.nameDictionary())),
                   First(gateway, QStringLiteral("SELECT pg_size_pretty(pg_total_relation_size("
                                                 "'%1') - pg_indexes_size('%1') + "
                                                 "pg_relation_size('%1_pkey'))")
                                      .arg(gateway.nameDictionary())),
                   First(gateway, QStringLiteral("SELECT pg_size_pretty(pg_relation_size("
                                                 "'ix_drug_names_folded'))")),
                   First(gateway, QStringLiteral("SELECT pg_size_pretty(pg_relation_size("
                                                 "'duzozedoopera'))"))));

    // The name fewest Cairo offers carry, found once.
    const QString rare =
        First(gateway,
              QStringLiteral("SELECT drugname FROM duzozedoopera WHERE mohafaza = ? GROUP BY "
                             "drugname ORDER BY COUNT(*), drugname LIMIT 1"),
              {kCairo});
    // The labels become part of the RESULT names. The fragments cover common, rare and absent
    // names, Latin letters, and spellings that folding is meant to join.
    const std::pair<const char*, QString> typedFragments[]{
        {"common", QStringLiteral("اقراص")},
        {"brand", QStringLiteral("بانادول")},
        {"two_words", QStringLiteral("اموكسي فيال")},
        {"rare", rare},
        {"absent", QStringLiteral("زيزفون")},
        {"latin", QStringLiteral("concor")},
        {"latin_capitals", QStringLiteral("NEXIUM")},
        {"hamza", QStringLiteral("أوجمنتين")},
        {"hamza_below", QStringLiteral("إبيمول")},
        {"alef_maqsura", QStringLiteral("هاى بيوتيك")},
        {"taa_marbuta", QStringLiteral("جرعه")},
        {"tatweel", QStringLiteral("بـانادول")},
        {"vowel_mark", QStringLiteral("فَولتارين")},
        {"indic_digits", QStringLiteral("٥٠٠مجم")},
        {"eastern_digits", QStringLiteral("۲۵۰مجم")},
        {"wildcard", QStringLiteral("كونجس_ال")},
    };
    std::vector<Fragment> fragments;
    for (const auto& [label, typed] : typedFragments)
        fragments.push_back({QString::fromLatin1(label), typed, {}, {}, {}});
    // The member's governorate limits the search to Cairo offers, matching the counts printed
    // below.
    ActingMember member;
    member.number = QStringLiteral("1001234567");
    member.governorate = kCairo;
    member.type = 1;

    // Counts the matches with the folded LIKE and the same pattern helper as the search, so each
    // fragment's printed count is the number of offers both ways have to consider.
    for (Fragment& fragment : fragments)
        Print(
            QStringLiteral("%1 \"%2\": %3 Cairo offers")
                .arg(fragment.label, fragment.typed,
                     First(gateway,
                           QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE %1 LIKE ? "
                                          "ESCAPE '!' AND mohafaza = ?")
                               .arg(gateway.dialect().foldedForSearch(QStringLiteral("drugname"))),
                           {SearchPattern(fragment.typed), kCairo})));

    // A value of zero or one that does not parse still gives one run.
    const int indexed = std::max(1, parser.value(runs).toInt());
    const int unindexed = std::max(1, parser.value(unindexedRuns).toInt());
    // The untimed warm-up also records each fragment's reference discount list, which every timed
    // search is checked against. Its times go to a vector that is thrown away.
    std::vector<double> warmUp;
    bool ok = true;
    for (Fragment& fragment : fragments)
        ok = Search(gateway, member, fragment, warmUp, true).has_value() && ok;
    // Rounds alternate the two ways, so that both see the same load of the machine.
    for (int round = 0; round < std::max(indexed, unindexed) && ok; ++round) {
        if (round < indexed)
            for (Fragment& fragment : fragments)
                ok = Search(gateway, member, fragment, fragment.indexedMs, true).has_value() && ok;
        // The unindexed way runs only in the first unindexed rounds. With the defaults of 30 and
        // 3, rounds 0 to 2 run both ways and rounds 3 to 29 run only the indexed one.
        if (round >= unindexed)
            continue;
        for (Fragment& fragment : fragments) {
            if (const auto ms = Search(gateway, member, fragment, fragment.unindexedMs, false))
                Print(QStringLiteral("  without the index, %1: %2 ms")
                          .arg(fragment.label)
                          .arg(*ms, 0, 'f', 1));
            else
                ok = false;
        }
    }
    if (!ok)
        return 1;

    Print(QStringLiteral("plans with the index:"));
    // Plans are printed after all the timed runs, so these extra executions do not fall among the
    // measured ones.
    for (const Fragment& fragment : fragments) {
        Print(QStringLiteral("  %1:").arg(fragment.label));
        PrintPlan(gateway, fragment.typed);
    }

    std::vector<double> allIndexed;
    std::vector<double> allUnindexed;
    for (const Fragment& fragment : fragments) {
        // The floor of 0.001 ms keeps the ratio finite if the indexed median is zero.
        const double with = MedianOf(fragment.indexedMs);
        const double without = MedianOf(fragment.unindexedMs);
        Print(QStringLiteral("%1: with the index median %2 ms, p95 %3 ms; without %4 ms (%5x)")
                  .arg(fragment.label)
                  .arg(with, 0, 'f', 2)
                  .arg(Percentile(fragment.indexedMs, 0.95), 0, 'f', 2)
                  .arg(without, 0, 'f', 1)
                  .arg(without / std::max(with, 0.001), 0, 'f', 1));
        // The unindexed time goes in the floor position and the indexed time in the measured one,
        // matching the RESULT format given at the top of the file.
        PrintResult(QStringLiteral("national_search_") + fragment.label, QStringLiteral("postgres"),
                    without, with, PeakMemoryMb());
        // Every fragment's runs are pooled, so the p95 below covers all fragments together rather
        // than averaging per-fragment percentiles.
        allIndexed.insert(allIndexed.end(), fragment.indexedMs.begin(), fragment.indexedMs.end());
        allUnindexed.insert(allUnindexed.end(), fragment.unindexedMs.begin(),
                            fragment.unindexedMs.end());
    }
    const double p95With = Percentile(allIndexed, 0.95);
    const double p95Without = Percentile(allUnindexed, 0.95);
    PrintResult(QStringLiteral("national_search_p95"), QStringLiteral("postgres"), p95Without,
                p95With, PeakMemoryMb());
    // The two goals are only printed next to the measured figures. The exit status stays 0 whether
    // or not they are met.
    Print(QStringLiteral("every fragment: p95 %1 ms with the index (target at most 50 ms), %2 ms "
                         "without it: %3x (target at least 20x)")
              .arg(p95With, 0, 'f', 1)
              .arg(p95Without, 0, 'f', 1)
              .arg(p95Without / std::max(p95With, 0.001), 0, 'f', 1));
    return 0;
}
