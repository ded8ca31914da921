// The shortage list on the bench marketplace (bench/README.md): a list of 200 lines in
// the bench pharmacy's governorate (most of them names offered there, some only the
// first words of a name, some offered nowhere, quantities from 1 to 10) matched by the
// list window (parsing, matching statements, grid) against the same 200 lines looked up
// one by one with the discount search (the floor: what the pharmacy would otherwise wait
// for). Target: under 1 s for the list.
#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/form_shortage_list.h"
#include "purchasing/offer_search.h"
#include "session/app_look.h"
#include "session/current_account.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdio>
#include <map>

namespace {

constexpr int kListLines = 200;

void Print(const QString& text) {
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Every 20th line names a drug offered nowhere, every 10th the first two words of an
// offered name; the others are offered names, spread over the governorate's list.
QStringList ListLines(const QString& governorate) {
    QStringList names;
    if (auto query = SelectSql(QStringLiteral("SELECT DISTINCT drugname FROM duzozedoopera WHERE "
                                              "mohafaza = ? ORDER BY drugname"),
                               {governorate})) {
        while (query->next())
            names.append(FieldText(query->value(0)));
    }
    QStringList lines;
    if (names.isEmpty())
        return lines;
    const qsizetype step = std::max<qsizetype>(1, names.size() / kListLines);
    for (int i = 0; i < kListLines; ++i) {
        const QString& name = names.at((i * step) % names.size());
        QString drug = name;
        if (i % 20 == 19)
            drug = QStringLiteral("صنف غير معروض %1").arg(i);
        else if (i % 10 == 9)
            drug = name.section(QLatin1Char(' '), 0, 1);
        lines.append(drug + QStringLiteral(", ") + QString::number(i % 10 + 1));
    }
    return lines;
}

bool BenchShortageList(const QString& backend) {
    BenchMarketplace market(backend);
    if (!market.ready())
        return false;
    CurrentAccount.blank();
    CurrentAccount.storeid = kBenchPharmacy;
    CurrentAccount.storetype = 1;
    CurrentAccount.mohafaza = QStringLiteral("القاهرة");
    const ActingMember member = ActingAccount();
    const QStringList lines = ListLines(member.governorate);
    const ShortageList list = ParseShortageLines(lines);
    Print(QStringLiteral("%1: %2 list lines in %3")
              .arg(backend)
              .arg(list.lines.size())
              .arg(member.governorate));

    ShortageListWindow window;
    window.findChild<QPlainTextEdit*>(QStringLiteral("TextShortageList"))
        ->setPlainText(lines.join(QLatin1Char('\n')));
    // The single searches are 200 timings in themselves: one pass is their figure. The
    // list is timed as the median of several passes after a warm-up.
    int found = 0;
    const double floorMs = ElapsedMs([&] {
        for (const ShortageLine& line : list.lines) {
            const auto offers = SearchOffers(DbConnection(), member, line.name);
            found += offers && !offers->empty() ? 1 : 0;
        }
    });
    window.matchList();
    ResetPeakMemory();
    const double listMs = MedianMs(5, [&] { window.matchList(); });
    PrintResult(QStringLiteral("shortage_list"), backend, floorMs, listMs, PeakMemoryMb());

    const auto matches = MatchShortageList(DbConnection(), member, list.lines);
    if (!matches)
        return false;
    std::map<ShortageState, int> states;
    for (const ShortageMatch& match : *matches)
        ++states[match.state];
    Print(QStringLiteral("single searches found offers for %1 lines; the list: %2 offered, %3 "
                         "short of stock, %4 without an offer, %5 too general; target under "
                         "1000 ms for the list")
              .arg(found)
              .arg(states[ShortageState::Offered])
              .arg(states[ShortageState::ShortStock])
              .arg(states[ShortageState::NoOffer])
              .arg(states[ShortageState::TooGeneral]));
    return states[ShortageState::Offered] > 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyArabicLook(app);
    bool ok = true;
    for (const QString& backend : BenchBackends())
        ok = BenchShortageList(backend) && ok;
    return ok ? 0 : 1;
}
