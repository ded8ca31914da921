// Pictures of windows for the README, rendered offscreen from the real windows on the
// demo marketplace (bench/README.md): window_pictures [FOLDER] writes into FOLDER
// (docs when not given) and prints each file it wrote.
#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/form_shortage_list.h"
#include "session/app_look.h"
#include "session/current_account.h"
#include "support/bench_marketplace.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <cstdio>

namespace {

// Drug names much offered in the governorate, in Arabic and in English by turns.
QStringList PopularNames(const QString& governorate, int count) {
    QStringList arabic;
    QStringList english;
    auto query = SelectSql(QStringLiteral("SELECT drugname FROM duzozedoopera WHERE mohafaza = ? "
                                          "GROUP BY drugname ORDER BY COUNT(*) DESC, drugname") +
                               DbConnection().dialect().limitSuffix(100),
                           {governorate});
    while (query && query->next()) {
        const QString name = FieldText(query->value(0));
        (name.at(0).script() == QChar::Script_Arabic ? arabic : english).append(name);
    }
    QStringList names;
    for (int i = 0; names.size() < count && i < std::max(arabic.size(), english.size()); ++i) {
        if (i < arabic.size())
            names.append(arabic.at(i));
        if (i < english.size() && names.size() < count)
            names.append(english.at(i));
    }
    return names;
}

// The shortage list of the bench pharmacy: lines found as typed, in another spelling
// and by their first words; one too large for any stock, one offered nowhere, one with
// no quantity the list can read, and one the pharmacy leaves unticked.
bool ShortageListPicture(const QString& file) {
    const QStringList names = PopularNames(CurrentAccount.mohafaza, 6);
    if (names.size() < 6)
        return false;
    // An English name in capitals, an Arabic one with its first alef written with hamza.
    QString respelled = names.at(1).toUpper();
    if (const qsizetype alef = respelled.indexOf(QChar(u'ا')); alef >= 0)
        respelled[alef] = QChar(u'أ');
    const QStringList lines{names.at(0) + QStringLiteral("\t10"),
                            respelled + QStringLiteral(", 4"),
                            names.at(2).section(QLatin1Char(' '), 0, 1) + QStringLiteral(" x 3"),
                            names.at(3) + QStringLiteral(", 5000"),
                            QStringLiteral("شراب الاعشاب للكحة, 2"),
                            names.at(4) + QStringLiteral(", عشرة"),
                            names.at(5) + QStringLiteral(", 6")};
    ShortageListWindow window;
    window.findChild<QPlainTextEdit*>(QStringLiteral("TextShortageList"))
        ->setPlainText(lines.join(QLatin1Char('\n')));
    window.show();
    window.matchList();
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("XXXShortage"));
    if (grid->rowCount() != lines.size())
        return false;
    grid->item(6, 0)->setCheckState(Qt::Unchecked);
    QApplication::processEvents();
    return window.grab().save(file);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("RUKNA_BENCH_SCALE", "demo");
    QApplication app(argc, argv);
    ApplyArabicLook(app);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    BenchMarketplace market(QStringLiteral("sqlite"));
    if (!market.ready())
        return 1;
    CurrentAccount.blank();
    CurrentAccount.storeid = kBenchPharmacy;
    CurrentAccount.storetype = 1;
    CurrentAccount.mohafaza = QStringLiteral("القاهرة");
    const QString file = folder.filePath(QStringLiteral("shortage-list.png"));
    if (!ShortageListPicture(file))
        return 1;
    std::printf("%s\n", qPrintable(file));
    return 0;
}
