// The drug picker's refill for one keystroke: every one of the 5,000 catalogue slots
// matched against the typed pattern and the matching names put into the list, as the
// window does it. The catalogue holds 999 names like the real one. The floor is the
// matching alone: the same wildcard loop over the 5,000 slot names for the same text
// (MatchingDrugNames), without the list. Times are the median of one keystroke; no
// database (backend none). Scenarios: picker_typing (a name typed letter by letter and
// taken back), picker_wildcards ("ب?ن*[0-5]#مجم" and a shorter form), picker_all ("?"
// then the empty text: all 5,000 slots listed).
// Usage: bench_picker [keystrokes per scenario, default 200]
#include "catalogue/drug_catalogue.h"
#include "catalogue/drug_picker.h"
#include "support/bench_report.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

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

// Each call takes the next text of the cycle (one keystroke); the floor and the refill
// each have their own, so both see the same texts.
std::function<void()> Keystrokes(const QStringList& texts,
                                 const std::function<void(const QString&)>& take) {
    return [texts, take, next = qsizetype(0)]() mutable { take(texts.at(next++ % texts.size())); };
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keystrokes = std::max(2, argc > 1 ? QByteArray(argv[1]).toInt() : 200);
    FillCatalogue();

    DrugPicker picker;
    picker.show();
    auto* search = picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"));
    auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));

    // Typing a word letter by letter and taking it back again; the cycle never repeats a
    // text, which would change nothing in the box.
    const QString word = QStringLiteral("بانادول");
    QStringList typing;
    for (int n = 1; n <= word.size(); ++n)
        typing.append(word.left(n));
    for (qsizetype n = word.size() - 1; n >= 2; --n)
        typing.append(word.left(n));
    const struct {
        const char* scenario;
        QStringList texts;
    } cases[] = {
        {"picker_typing", typing},
        {"picker_wildcards", {QStringLiteral("ب?ن*[0-5]#مجم"), QStringLiteral("ب?ن*[0-5]#")}},
        {"picker_all", {QStringLiteral("?"), QString()}},
    };
    std::printf("picker refill over %d slots, %d keystrokes per scenario\n", kCatalogueCapacity,
                keystrokes);
    for (const auto& c : cases) {
        qsizetype matched = 0;
        qsizetype listed = 0;
        CompareScenario(QLatin1String(c.scenario), QStringLiteral("none"), keystrokes,
                        Keystrokes(c.texts,
                                   [&matched](const QString& text) {
                                       matched += MatchingDrugNames(text).size();
                                   }),
                        Keystrokes(c.texts, [&](const QString& text) {
                            search->setText(text);
                            listed += list->count();
                        }));
        std::printf("  %s: %lld names matched, %lld listed\n", c.scenario,
                    static_cast<long long>(matched), static_cast<long long>(listed));
        if (matched != listed)
            return 1;
    }
    return 0;
}
