// Renders windows of a marketplace offscreen into PNG files for the README: the surplus
// board as a pharmacy sees it, and the stock window with its charts as a warehouse sees
// it. Each is drawn on its own day, so that a generated marketplace shows what the
// window marks; the board sorted by expiry.
// Usage: window_pictures SQLITE_FILE PHARMACY WAREHOUSE BOARD_DAY STOCK_DAY OUT_DIR
// (days as YYYY-MM-DD).
#include "accounts/load_account.h"
#include "data/gateway.h"
#include "offers/form_quanty_small.h"
#include "session/app_look.h"
#include "surplus/form_rwakid_me.h"
#include "util/clock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <cstdio>
#include <functional>

namespace {

// Shows the window as a member logged in on that day would open it, and saves its picture.
template <typename Window>
bool Picture(const QString& member, const QDate& day, const QString& file,
             const std::function<void(Window&)>& prepare = {}) {
    SetClock([day] { return QDateTime(day, QTime(11, 0)); });
    if (!LoadAccount(member))
        return false;
    Window window;
    if (prepare)
        prepare(window);
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(file);
    std::printf("%s%s\n", qPrintable(file), saved ? "" : ": not saved");
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: window_pictures SQLITE_FILE PHARMACY WAREHOUSE BOARD_DAY "
                             "STOCK_DAY OUT_DIR\n");
        return 2;
    }
    ApplyArabicLook(app);
    ConnectionSettings settings;
    settings.backend = Backend::Sqlite;
    settings.sqlitePath = args.at(1);
    InstallGateway(std::make_unique<Gateway>(settings));
    const QDir out(args.at(6));
    const auto day = [](const QString& text) { return QDate::fromString(text, Qt::ISODate); };
    const bool board = Picture<SurplusBoard>(
        args.at(2), day(args.at(4)), out.filePath(QStringLiteral("surplus-board.png")),
        [](SurplusBoard& window) {
            window.findChild<QComboBox*>(QStringLiteral("BoardOrder"))->setCurrentIndex(1);
        });
    const bool stock = Picture<StockStatusView>(args.at(3), day(args.at(5)),
                                                out.filePath(QStringLiteral("stock-window.png")));
    return board && stock ? 0 : 1;
}
