// One client of the scale suite, run as its own process: a pharmacy ordering through the
// trading screen, a warehouse republishing its offers and preparing lines, or a member
// reserving surplus postings on the board. Every action goes through the program's own
// screens and stores on the program's connection; a second connection then checks that
// the answer the user saw matches what the server holds. The last line on stdout sums up.
#include "data/gateway.h"
#include "fulfilment/order_store.h"
#include "offers/offer_store.h"
#include "purchasing/form_compare_disc.h"
#include "scale/scale_marketplace.h"
#include "session/current_account.h"
#include "support/scripted_dialogs.h"
#include "surplus/form_rwakid_me.h"
#include "surplus/surplus_store.h"
#include "util/clock.h"
#include "util/flex_grid.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <map>
#include <optional>

using namespace scale;

namespace {

// Each role treats its listed texts as its screens' own answers, and any other recorded message as
// a database error. So these texts must match what the screens show, character for character.
const QString kShortStock = QStringLiteral("رصيد الدواء في المخزن غير كافي");
const QString kAlreadyReserved = QStringLiteral("قمت فعلا بطلب هذا الصنف");
const QString kReservationsFull =
    QStringLiteral("تم طلب هذا الصنف بواسطة اكثر من جهة ولا يمكن اضافة المزيد");
const QString kPrepared = QStringLiteral("تم التحضير");

// The parsed command line. Count is the number of actions. Seed shifts which offer, own offer or
// drug each action starts from. The two pauses are slept after a normal action and after a failed
// one.
struct Options {
    QString role;
    QString account;
    QString name;
    int count = 0;
    int seed = 0;
    int pauseMs = 0;
    int failurePauseMs = 0;
    ConnectionSettings settings;
};

// What the actions came to. "failed" actions were answered with a database error;
// a mismatch is an answer that the server's rows contradict.
struct Tally {
    // Keyed by outcome word. The std::map keeps the keys sorted, so the summary line lists them in
    // the same order on every run.
    std::map<QString, int> counts;
    QStringList notes;            // LAST, RESERVED and MISMATCH lines
    int answeredAfterFailure = 0; // actions answered normally after the last failure
    bool sawFailure = false;

    // A "failed" outcome resets the run of normal answers, so the final value counts only answers
    // after the last failure. For example, failed, placed, failed, placed, placed leaves 2. With
    // no failure at all it stays 0.
    void add(const QString& outcome) {
        ++counts[outcome];
        if (outcome == QLatin1String("failed")) {
            sawFailure = true;
            answeredAfterFailure = 0;
        } else if (sawFailure) {
            ++answeredAfterFailure;
        }
    }
    // Counts under "mismatches" and keeps the details, prefixed with kMismatchWord, for the note
    // lines printed before the summary.
    void mismatch(const QString& details) {
        ++counts[QStringLiteral("mismatches")];
        notes.append(kMismatchWord + QLatin1Char(' ') + details);
    }
};

// Clears the session account and fills it from the options. Storetype 1 is passed for the pharmacy
// and member roles, 2 for the warehouse.
void LogIn(const Options& options, qint16 storetype) {
    CurrentAccount.blank();
    CurrentAccount.storeid = options.account;
    CurrentAccount.storename = options.name;
    CurrentAccount.storetype = storetype;
    CurrentAccount.mohafaza = kGovernorate;
    CurrentAccount.markaz = kDistrict;
}

// The messages an action showed.
class Answers {
public:
    // Records how many messages the dialogs held at construction, so shown() returns only those
    // added since. Create one just before the action it watches, and do not let it outlive the
    // dialogs it refers to.
    explicit Answers(const ScriptedDialogs& dialogs)
        : dialogs_(dialogs), start_(dialogs.messages.size()) {}
    QStringList shown() const { return dialogs_.messages.mid(start_); }

private:
    const ScriptedDialogs& dialogs_;
    qsizetype start_;
};

// A database error among the answers: anything but the action's own messages.
bool HasDatabaseError(const QStringList& shown, const QStringList& ownMessages) {
    // Any shown text missing from ownMessages counts. An empty shown list is therefore never an
    // error, whatever the own messages are.
    return std::any_of(shown.begin(), shown.end(),
                       [&](const QString& text) { return !ownMessages.contains(text); });
}

// Reads the first column of the first row as an int. Returns nullopt when the query could not run
// or gave no row; the callers treat that as unchecked rather than as a mismatch.
std::optional<int> CountOnServer(Gateway& checker, const QString& sql, const QVariantList& values) {
    auto query = checker.select(sql, values);
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toInt();
}

int FindRow(const FlexGrid& grid, int keyCol, const QString& key, int drugCol,
            const QString& drug) {
    // The scan starts at row 1, so the return value 0 is free to mean that no row has both the key
    // and the drug.
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, keyCol) == key && grid.TextMatrix(row, drugCol) == drug)
            return row;
    }
    return 0;
}

// Selects the row at column 0 and emits the grid's Click signal, so the screen's click handler
// runs as it would for a user's click.
void ClickRow(FlexGrid& grid, int row) {
    grid.setRow(row);
    grid.setCol(0);
    emit grid.Click();
}

// Zero or negative pauses skip the sleep.
void Pause(const Options& options, bool failed) {
    const int ms = failed ? options.failurePauseMs : options.pauseMs;
    if (ms > 0)
        QThread::msleep(ms);
}

// Orders from the offers in turn, a quantity of 1 to 4 each time; each order carries
// its own time stamp, so that the server's line shows which order wrote it.
void RunPharmacy(const Options& options, ScriptedDialogs& dialogs, Gateway& checker, Tally& tally) {
    constexpr int kStoreCol = 1;
    constexpr int kDrugCol = 5;
    LogIn(options, 1);
    DiscountSearch screen;
    // Fills the screen's search box and takes its Flx1 grid as the offer list that FindRow scans.
    screen.findChild<QLineEdit*>(QStringLiteral("TextSearchDrugs"))->setText(kSearchWord);
    auto& offers = *screen.findChild<FlexGrid*>(QStringLiteral("Flx1"));
    // Offer index mapped to the stamp of its latest order answered "placed". After the loop it
    // yields one LAST line per offer that was ever placed.
    std::map<int, QString> lastPlaced;
    // The base time for the clock. Action k runs at base plus k seconds, so every order of this
    // process gets a different stamp.
    const QDateTime start(QDate(2024, 5, 1), QTime(12, 0));
    for (int k = 0; k < options.count; ++k) {
        // Steps through the offers five at a time, shifted by the seed. With 12 offers and seed 2,
        // k = 0, 1, 2 pick 2, 7 and 0 (12 mod 12).
        const int index = (k * 5 + options.seed) % static_cast<int>(Offers().size());
        const ScaleOffer& offer = Offers()[index];
        const Answers answers(dialogs);
        int row = FindRow(offers, kStoreCol, offer.warehouse, kDrugCol, offer.drug);
        // Runs the search once more when the row is missing, then looks again.
        if (row == 0) {
            screen.showMatchingOffers(); // the list is gone after a search that failed
            row = FindRow(offers, kStoreCol, offer.warehouse, kDrugCol, offer.drug);
        }
        // Still missing after the second search: counted as failed. It is a mismatch only when no
        // message was shown to explain it.
        if (row == 0) {
            if (answers.shown().isEmpty())
                tally.mismatch(
                    QStringLiteral("the search lost %1 without a message").arg(offer.drug));
            tally.add(QStringLiteral("failed"));
            Pause(options, true);
            continue;
        }
        // The order and the stamp below both read this fixed clock, so the server query can find
        // exactly this order's line by its stamp.
        SetClock([when = start.addSecs(k)] { return when; });
        const QString stamp = TimeStamp(Now());
        // Queues the quantity the screen will ask for: 1 + (k + seed) mod 4. For example, k = 5
        // with seed 0 gives 2.
        dialogs.answerInput(QString::number(1 + (k + options.seed) % 4));
        ClickRow(offers, row);
        const QStringList shown = answers.shown();
        // Only the short-stock text is the screen's own refusal. Any other message marks the
        // action failed, and the server is not checked.
        if (HasDatabaseError(shown, {kShortStock})) {
            tally.add(QStringLiteral("failed"));
            Pause(options, true);
            continue;
        }
        // A placed order must have written exactly one line with this stamp, and a refused one
        // none.
        const auto written = CountOnServer(
            checker,
            QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE storeid = ? AND storeidm = ? "
                           "AND drugname = ? AND dateelong = ?"),
            {options.account, offer.warehouse, offer.drug, stamp});
        // An order counts as placed only when the screen showed no message at all.
        const bool placed = shown.isEmpty();
        tally.add(placed ? QStringLiteral("placed") : QStringLiteral("refused"));
        if (placed)
            lastPlaced[index] = stamp;
        if (!written)
            ++tally.counts[QStringLiteral("unchecked")];
        else if (*written != (placed ? 1 : 0))
            tally.mismatch(QStringLiteral("order %1 of %2 answered %3 but wrote %4 lines")
                               .arg(stamp, offer.drug,
                                    placed ? QStringLiteral("placed") : QStringLiteral("refused"))
                               .arg(*written));
        Pause(options, false);
    }
    for (const auto& [index, stamp] : lastPlaced) {
        tally.notes.append(
            QStringLiteral("%1 %2|%3|%4")
                .arg(kLastPlacedWord, Offers()[index].warehouse, Offers()[index].drug, stamp));
    }
}

// Prepares the new lines of one of the pharmacies that ordered from the warehouse;
// false when that failed.
bool PrepareOnePharmacy(const Answers& preparing, int turn, Tally& tally) {
    // Reads the warehouse's pharmacies with new orders through the program's connection. A failed
    // read is a failure; an empty list returns true, so an action with nothing to prepare counts
    // as prepared.
    const auto pharmacies =
        ReadPharmacyOrders(DbConnection(), ActingAccount(), PharmacyView::NewOrders);
    if (!pharmacies)
        return false;
    if (pharmacies->empty())
        return true;
    // The turn number rotates through the pharmacies. For example, turn 5 with 3 pharmacies picks
    // index 2.
    const PharmacyOrders& pharmacy = (*pharmacies)[static_cast<size_t>(turn) % pharmacies->size()];
    const bool prepared =
        PreparePharmacy(DbConnection(), ActingAccount(), pharmacy.storeid, TimeStamp(Now()))
            .has_value();
    // Preparing must succeed exactly when no message was shown; any other pairing is recorded as a
    // mismatch.
    if (prepared != preparing.shown().isEmpty())
        tally.mismatch(QStringLiteral("preparing %1 answered %2 with %3 messages")
                           .arg(pharmacy.storeid)
                           .arg(prepared)
                           .arg(preparing.shown().size()));
    return prepared;
}

// Republishes its offers unchanged in turn and prepares one pharmacy's new lines each
// time; then, should the pharmacies have been slower than this desk, goes on preparing
// until the server holds a prepared line of the warehouse.
void RunWarehouse(const Options& options, ScriptedDialogs& dialogs, Gateway& checker, double stock,
                  Tally& tally) {
    LogIn(options, 2);
    // Keeps only the offers whose warehouse is this account; the loop below rotates through them
    // by k plus seed.
    std::vector<ScaleOffer> own;
    for (const ScaleOffer& offer : Offers()) {
        if (offer.warehouse == options.account)
            own.push_back(offer);
    }
    for (int k = 0; k < options.count; ++k) {
        const ScaleOffer& offer = own[(k + options.seed) % own.size()];
        const Answers publishing(dialogs);
        // Republishes the offer with its own price and discount, and the stock given on the
        // command line.
        const PublishOutcome outcome = PublishOffer(DbConnection(), ActingAccount(), offer.drug,
                                                    offer.price, offer.discount, stock);
        const bool published = outcome == PublishOutcome::Published;
        // Publishing must succeed exactly when no message was shown. The outcome enum is logged as
        // its number.
        if (published != publishing.shown().isEmpty())
            tally.mismatch(QStringLiteral("publishing %1 answered %2 with %3 messages")
                               .arg(offer.drug)
                               .arg(static_cast<int>(outcome))
                               .arg(publishing.shown().size()));
        tally.add(published ? QStringLiteral("published") : QStringLiteral("failed"));

        // A fresh Answers for preparing, so the messages of publishing are not charged to it.
        const bool prepared = PrepareOnePharmacy(Answers(dialogs), k, tally);
        tally.add(prepared ? QStringLiteral("prepared") : QStringLiteral("failed"));
        // A failure in either step gets the failure pause.
        Pause(options, !published || !prepared);
    }
    // A prepared line is one whose oknumber is longer than 2 characters, with NULL read as '0'.
    // The dialect supplies the server's length function.
    const QString preparedLines =
        QStringLiteral("SELECT COUNT(*) FROM duzozedobuy WHERE storeidm = ? AND ") +
        checker.dialect().length(QStringLiteral("COALESCE(oknumber, '0')")) +
        QStringLiteral(" > 2");
    // Keeps preparing while the server reports zero prepared lines. A query that cannot be read
    // gives nullopt, which does not equal 0, so it ends the loop. k carries on from count so the
    // pharmacy rotation continues.
    for (int k = options.count; CountOnServer(checker, preparedLines, {options.account}) == 0;
         ++k) {
        const bool prepared = PrepareOnePharmacy(Answers(dialogs), k, tally);
        tally.add(prepared ? QStringLiteral("prepared") : QStringLiteral("failed"));
        QThread::msleep(20);
    }
}

// Reserves the postings in turn from the board, as a member clicks a row and the
// reserve button; the server's text must then hold the member's entry exactly once
// when the answer was "reserved" or "already reserved", and not at all when "full".
void RunMember(const Options& options, ScriptedDialogs& dialogs, Gateway& checker, Tally& tally) {
    constexpr int kDrugCol = 0;
    constexpr int kPosterCol = 6;
    LogIn(options, 1);
    SurplusBoard screen;
    // The board grid whose rows FindRow scans for the poster and the drug.
    auto& board = *screen.findChild<FlexGrid*>(QStringLiteral("XXX"));
    // Each entry ends in CRLF. The server text gets a CRLF appended below, so its last entry also
    // matches when the occurrences are counted.
    const QString entry = ReservationEntry(ActingAccount()) + QStringLiteral("\r\n");
    for (int k = 0; k < options.count; ++k) {
        // Rotates through the surplus drugs starting at the seed.
        const QString drug = SurplusDrugs().at((k + options.seed) % SurplusDrugs().size());
        const Answers answers(dialogs);
        // Looks only at postings by kPoster, the poster whose row the server query below reads.
        int row = FindRow(board, kPosterCol, kPoster, kDrugCol, drug);
        if (row == 0) {
            screen.ShowPage();
            row = FindRow(board, kPosterCol, kPoster, kDrugCol, drug);
        }
        if (row == 0) {
            if (answers.shown().isEmpty())
                tally.mismatch(QStringLiteral("the board lost %1 without a message").arg(drug));
            tally.add(QStringLiteral("failed"));
            Pause(options, true);
            continue;
        }
        ClickRow(board, row);
        // Presses the reserve button after the row was selected.
        ClickNamed(screen, QStringLiteral("CCCANEEDIT"));
        const QStringList shown = answers.shown();
        // The "already reserved" and "full" texts are the board's own answers; any other message
        // marks a failure and skips the check.
        if (HasDatabaseError(shown, {kAlreadyReserved, kReservationsFull})) {
            tally.add(QStringLiteral("failed"));
            Pause(options, true);
            continue;
        }
        auto text = checker.select(
            QStringLiteral(
                "SELECT chating FROM duzozedorawakid WHERE storeid = ? AND drugname = ?"),
            {kPoster, drug});
        // No message means reserved; exactly the "already reserved" text means already; any other
        // mix of the two own messages is taken as full.
        const QString outcome = shown.isEmpty() ? QStringLiteral("reserved")
                                : shown == QStringList{kAlreadyReserved} ? QStringLiteral("already")
                                                                         : QStringLiteral("full");
        tally.add(outcome);
        const bool checked = text && text->next();
        const auto entries =
            checked ? (text->value(0).toString() + QStringLiteral("\r\n")).count(entry) : 0;
        // Reserved and already expect the entry exactly once, full expects it none.
        const int expected = outcome == QLatin1String("full") ? 0 : 1;
        if (!checked)
            ++tally.counts[QStringLiteral("unchecked")];
        else if (entries != expected)
            tally.mismatch(QStringLiteral("reserving %1 answered %2 but the text holds %3 entries")
                               .arg(drug, outcome)
                               .arg(entries));
        // Each new reservation is reported as a RESERVED line for the suite.
        if (outcome == QLatin1String("reserved"))
            tally.notes.append(kReservedWord + QLatin1Char(' ') + drug);
        Pause(options, false);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // A QApplication is created first because the screens used by the roles are widgets.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption role(QStringLiteral("role"),
                                  QStringLiteral("pharmacy, warehouse or member"),
                                  QStringLiteral("role"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("account number"),
                                     QStringLiteral("number"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("account name"),
                                  QStringLiteral("name"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("actions"),
                                   QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("first choice"),
                                  QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption stock(QStringLiteral("stock"), QStringLiteral("offer quantity"),
                                   QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption pause(QStringLiteral("pause-ms"),
                                   QStringLiteral("pause between actions"), QStringLiteral("ms"),
                                   QStringLiteral("0"));
    const QCommandLineOption failurePause(QStringLiteral("failure-pause-ms"),
                                          QStringLiteral("pause after a failed action"),
                                          QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("PostgreSQL port"),
                                  QStringLiteral("port"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("database name"),
                                      QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("the desk's login (password in PGPASSWORD)"),
                                  QStringLiteral("role"), QStringLiteral("postgres"));
    parser.addOptions(
        {role, account, name, count, seed, stock, pause, failurePause, port, database, user});
    // Handles --help and bad options itself, ending the process before any connection is made.
    parser.process(app);

    Options options;
    options.role = parser.value(role);
    options.account = parser.value(account);
    options.name = parser.value(name);
    // A value that is not a number becomes 0 here. For count that means no actions.
    options.count = parser.value(count).toInt();
    options.seed = parser.value(seed).toInt();
    options.pauseMs = parser.value(pause).toInt();
    options.failurePauseMs = parser.value(failurePause).toInt();
    options.settings.backend = Backend::Postgres;
    options.settings.server = QStringLiteral("127.0.0.1");
    options.settings.port = parser.value(port).toInt();
    options.settings.database = parser.value(database);
    // The checker connects as the superuser; the desk's login is set apart below.
    options.settings.user = QStringLiteral("postgres");
    // Thirty clients connect at once: a loaded machine may be slow to answer them all.
    options.settings.connectTimeoutSeconds = 60;

    // The program's connection, as the desk's login, reports through the message boxes,
    // which the script records; the checker watches the server as the superuser.
    ScriptedDialogs dialogs;
    // The desk connection is a copy of the settings that differs only in its user, taken from
    // --user.
    ConnectionSettings desk = options.settings;
    desk.user = parser.value(user);
    // Installs the program's connection, which the screens and stores use through DbConnection.
    InstallGateway(std::make_unique<Gateway>(desk));
    Gateway checker(options.settings, QStringLiteral("checker"));
    // Drops the checker's error reports; a failed check shows up as nullopt or an unread query
    // instead.
    checker.setErrorSink([](const QString&) {});

    Tally tally;
    if (options.role == QLatin1String("pharmacy"))
        RunPharmacy(options, dialogs, checker, tally);
    else if (options.role == QLatin1String("warehouse"))
        RunWarehouse(options, dialogs, checker, parser.value(stock).toDouble(), tally);
    else if (options.role == QLatin1String("member"))
        RunMember(options, dialogs, checker, tally);
    else
        return 2;
    // Removes the program's connection before the results are written.
    InstallGateway(nullptr);

    // Prints the note lines first and the summary last, so the summary is the final line on
    // stdout.
    QTextStream out(stdout);
    for (const QString& note : tally.notes)
        out << note << '\n';
    out << kSummaryWord << " role=" << options.role << " account=" << options.account
        << " messages=" << dialogs.messages.size()
        << " answeredAfterFailure=" << tally.answeredAfterFailure;
    for (const auto& [key, value] : tally.counts)
        out << ' ' << key << '=' << value;
    out << '\n';
    return 0;
}
