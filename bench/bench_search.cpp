// The discount search on the bench marketplace (bench/README.md): in the governorate
// with the most offers, a word that about one offer in a hundred carries. The whole path
// of the trading screen (query, reserved sums, grid fill, sort) against the bare
// statement reading the same rows, on every bench backend; the query plan is printed to
// show that the search and its reserved sums use indexes. Target: at most 1.3x.
// search_folding: the bare statement comparing the names as written (case folded only)
// against the same statement on the folded names. Target: at most 1.5x.
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/statement_literals.h"
#include "purchasing/form_compare_disc.h"
#include "purchasing/offer_search.h"
#include "session/app_look.h"
#include "session/current_account.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"
#include "support/search_fragment.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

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

void PrintPlan(const QString& sql, const QVariantList& values) {
    const bool sqlite = DbConnection().settings().backend == Backend::Sqlite;
    auto plan = sqlite ? SelectSql(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values)
                       : SelectSql(QStringLiteral("EXPLAIN ") +
                                   WithLiterals(sql, values, *DbConnection().database().driver()));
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
            query->value(c).toString();
        ++rows;
    }
    return rows;
}

// One backend: the plan, then the comparison. False when something failed.
bool BenchSearch(const QString& backend) {
    BenchMarketplace market(backend);
    if (!market.ready())
        return false;
    Print(QStringLiteral("%1: %2 offers, %3 order lines")
              .arg(backend, First(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera")),
                   First(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy"))));
    const QString governorate = LargestGovernorate();
    const QString typed = FragmentNearOnePercent(governorate);
    // The statement the search runs (where the server keeps a dictionary of names, after
    // asking it which names hold the fragment).
    const auto statement = PrepareOfferSearch(DbConnection(), governorate, typed);
    if (!statement || statement->sql.isEmpty())
        return false;
    const QString& sql = statement->sql;
    const QVariantList& values = statement->values;
    Print(QStringLiteral("largest governorate %1: %2 offers; \"%3\" matches %4 of them")
              .arg(governorate,
                   First(QStringLiteral("SELECT COUNT(*) FROM duzozedoopera WHERE mohafaza = ?"),
                         {governorate}),
                   typed,
                   First(QStringLiteral(
                             "SELECT COUNT(*) FROM duzozedoopera WHERE %1 LIKE ? ESCAPE '!' AND "
                             "mohafaza = ?")
                             .arg(DbConnection().dialect().foldedForSearch(
                                 QStringLiteral("drugname"))),
                         {SearchPattern(typed), governorate})));
    Print(QStringLiteral("query plan of the search:"));
    PrintPlan(sql, values);

    CurrentAccount.blank();
    CurrentAccount.storeid = kBenchPharmacy;
    CurrentAccount.storetype = 1;
    CurrentAccount.mohafaza = governorate;
    DiscountSearch screen;
    screen.findChild<QLineEdit*>(QStringLiteral("TextSearchDrugs"))->setText(typed);
    int listed = 0;
    CompareScenario(
        QStringLiteral("search"), backend, 30, [&] { listed = RunBare(sql, values); },
        [&] { screen.showMatchingOffers(); });
    Print(QStringLiteral("%1 offers listed; target at most 1.3x").arg(listed));

    // The folding's own cost: the statement that folds each name as it reads it, against the
    // same statement comparing the names as written, with only Latin case folded (the search
    // before the folding).
    const QString foldedSql = OfferSearchSql(DbConnection(), QString());
    const QString folded = DbConnection().dialect().foldedForSearch(QStringLiteral("drugname")) +
                           QStringLiteral(" LIKE ?");
    const QString unfolded =
        QString(foldedSql).replace(folded, QStringLiteral("LOWER(drugname) LIKE LOWER(?)"));
    const QVariantList foldedValues{SearchPattern(typed), governorate};
    CompareScenario(
        QStringLiteral("search_folding"), backend, 30, [&] { RunBare(unfolded, foldedValues); },
        [&] { RunBare(foldedSql, foldedValues); });
    Print(QStringLiteral("search_folding: the names as written, then folded; target at most 1.5x"));
    return listed > 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyArabicLook(app);
    bool ok = true;
    for (const QString& backend : BenchBackends())
        ok = BenchSearch(backend) && ok;
    return ok ? 0 : 1;
}
