// The drug picker's refill for one keystroke: every one of the 5,000 catalogue slots
// matched against the typed pattern and the matching names put into the list, as the
// window does it. The catalogue holds 999 names like the real one.
// Usage: bench_picker [keystrokes per case, default 200]
#include "catalogue/drug_catalogue.h"
#include "catalogue/drug_picker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 999 names of brand, strength and form, as the catalogue writes them.
void FillCatalogue() {
    const QStringList brands{QStringLiteral("سيفوتاكس"),  QStringLiteral("اموكسيسيلين"),
                             QStringLiteral("بانادول"),   QStringLiteral("فولتارين"),
                             QStringLiteral("زيثروماكس"), QStringLiteral("كونجستال"),
                             QStringLiteral("دولفين"),    QStringLiteral("بلافيكس")};
    const QStringList forms{QStringLiteral("اقراص"), QStringLiteral("شراب"),
                            QStringLiteral("فوار"),  QStringLiteral("كريم"),
                            QStringLiteral("امبول"), QStringLiteral("لبوس")};
    DrugCatalogue.fill(DrugEntry{});
    for (int slot = 1; slot <= 999; ++slot) {
        DrugCatalogue[slot] = {QStringLiteral("%1 %2مجم %3")
                                   .arg(brands.at(slot % brands.size()))
                                   .arg(slot * 5)
                                   .arg(forms.at(slot % forms.size())),
                               static_cast<float>(2 + slot % 200)};
    }
}

struct Timing {
    double mean;
    double median;
    double p95;
    double worst;
};

Timing TimeRefills(QLineEdit& search, const QStringList& texts, int keystrokes) {
    std::vector<double> ms;
    ms.reserve(keystrokes);
    for (int i = 0; i < keystrokes; ++i) {
        QElapsedTimer timer;
        timer.start();
        search.setText(texts.at(i % texts.size()));
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    double total = 0;
    for (double value : ms)
        total += value;
    return {total / ms.size(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back()};
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keystrokes = std::max(2, argc > 1 ? QByteArray(argv[1]).toInt() : 200);
    FillCatalogue();

    FFFDS picker;
    picker.show();
    auto* search = picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"));
    auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));

    // Typing a word letter by letter and taking it back again.
    const QString word = QStringLiteral("بانادول");
    QStringList typing;
    for (int n = 1; n <= word.size(); ++n)
        typing.append(word.left(n));
    for (int n = word.size() - 1; n >= 1; --n)
        typing.append(word.left(n));
    const struct {
        const char* name;
        QStringList texts;
    } cases[] = {
        {"typing a name", typing},
        {"wildcards \"ب?ن*[0-5]#مجم\"",
         {QStringLiteral("ب?ن*[0-5]#مجم"), QStringLiteral("ب?ن*[0-5]#")}},
        {"all 5000 slots (\"?\" then empty)", {QStringLiteral("?"), QString()}},
    };
    std::printf("picker refill over %d slots, %d keystrokes per case\n", kCatalogueCapacity,
                keystrokes);
    for (const auto& c : cases) {
        const Timing timing = TimeRefills(*search, c.texts, keystrokes);
        std::printf("  %-34s mean %6.2f  median %6.2f  p95 %6.2f  worst %6.2f ms  (list %d)\n",
                    c.name, timing.mean, timing.median, timing.p95, timing.worst, list->count());
    }

    // The matching alone, without the list.
    QElapsedTimer timer;
    timer.start();
    qsizetype found = 0;
    for (int i = 0; i < keystrokes; ++i)
        found += MatchingDrugNames(typing.at(i % typing.size())).size();
    std::printf("  matching only, typing a name:        mean   %6.3f ms  (%lld names)\n",
                timer.nsecsElapsed() / 1e6 / keystrokes, static_cast<long long>(found));
    return 0;
}
