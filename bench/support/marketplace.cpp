/*
 * Fills an empty database with a generated marketplace of pharmacies, warehouses, order lines,
 * warehouse offers and surplus postings, all drawn from one seed. Generator::run checks that the
 * four tables are empty, drops their indexes (and on PostgreSQL the offers' name triggers), builds
 * members and offers in memory, then bulk-writes accounts, order lines, offers and surplus
 * postings in that order, and finally re-creates the indexes, runs the schema upgrade and ANALYZE.
 * Order lines go in before offers because each line adds its quantity to its offer's reserved
 * amount, which the offer's stock then covers. When the options name a known pharmacy or
 * warehouse, it becomes member 0 of its kind, lives in Cairo and is given every state of an order.
 * ScaleNamed turns a preset's name into sizes, and GenerateMarketplace opens the gateway and runs
 * one Generator.
 */
#include "support/marketplace.h"

#include "accounts/governorate_table.h"
#include "accounts/password_hash.h"
#include "data/gateway.h"
#include "data/schema.h"
#include "support/bulk_insert.h"
#include "support/drug_names.h"
#include "support/member_names.h"
#include "support/random_source.h"
#include "support/side_session.h"
#include "util/clock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Matched against the captions of Governorates() to find Cairo's index; the known members and the
// operator account are placed there.
const QString kCairo = QStringLiteral("القاهرة");

// Roughly the share of the country's pharmacies in each governorate; Cairo and Giza lead.
double GovernorateWeight(const QString& caption) {
    static const QHash<QString, double> weights{
        {kCairo, 18},
        {QStringLiteral("الجيزة"), 12},
        {QStringLiteral("الاسكندرية"), 7},
        {QStringLiteral("الشرقية"), 6},
        {QStringLiteral("الدقهلية"), 6},
        {QStringLiteral("البحيرة"), 5},
        {QStringLiteral("القليوبية"), 5},
        {QStringLiteral("المنيا"), 5},
        {QStringLiteral("الغربية"), 4},
        {QStringLiteral("سوهاج"), 4},
        {QStringLiteral("اسيوط"), 4},
        {QStringLiteral("المنوفية"), 4},
        {QStringLiteral("كفر الشيخ"), 3},
        {QStringLiteral("قنا"), 3},
        {QStringLiteral("الفيوم"), 3},
        {QStringLiteral("بني سويف"), 3},
        {QStringLiteral("اسوان"), 1.5},
        {QStringLiteral("دمياط"), 1.5},
        {QStringLiteral("الاسماعيلية"), 1.5},
        {QStringLiteral("الاقصر"), 1.2},
        {QStringLiteral("بورسعيد"), 1},
        {QStringLiteral("السويس"), 1},
    };
    // A governorate missing from the table, or captioned differently from it, weighs 0.4.
    return weights.value(caption, 0.4);
}

// Splits a total into whole shares proportional to the weights (largest remainders);
// with at least one per share when the total allows it.
std::vector<qint64> Apportion(qint64 total, const std::vector<double>& weights) {
    const std::size_t n = weights.size();
    std::vector<qint64> shares(n, 0);
    // No weights or a total of zero or less give all zeros; nothing is divided.
    if (n == 0 || total <= 0)
        return shares;
    qint64 left = total;
    // Below one per share there is no minimum: a total of 2 over 3 weights is split purely by
    // weight.
    if (total >= static_cast<qint64>(n)) {
        std::fill(shares.begin(), shares.end(), 1);
        left -= static_cast<qint64>(n);
    }
    double sum = 0;
    for (double w : weights)
        sum += w;
    std::vector<std::pair<double, std::size_t>> remainders;
    qint64 given = 0;
    // Example: total 10, weights {1, 1, 2}: each share first gets 1, leaving 7; the exact parts
    // 1.75, 1.75 and 3.5 add 1, 1 and 3, giving 2, 2, 4 with 5 given out.
    for (std::size_t i = 0; i < n; ++i) {
        const double exact = static_cast<double>(left) * weights[i] / sum;
        const auto whole = static_cast<qint64>(exact);
        shares[i] += whole;
        given += whole;
        remainders.emplace_back(exact - static_cast<double>(whole), i);
    }
    // The stable sort keeps equal remainders in index order, so ties go to the earlier share and
    // the result stays reproducible.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Continuing the example, the 2 units still left go to the remainders 0.75 and 0.75 (shares 0
    // and 1), ending at 3, 3, 4. The modulo keeps the index in range should rounding leave n or
    // more units.
    for (qint64 i = 0; i < left - given; ++i)
        ++shares[remainders[static_cast<std::size_t>(i) % n].second];
    return shares;
}

// An account held in memory until writeAccounts; its index in pharmacies_ or warehouses_ is what
// its number, and for a warehouse its name, are built from.
struct Member {
    QString number;
    QString name;
    QString address;
    // An index into Governorates(), not a caption.
    int governorate = 0;
    QString markaz;
    // Empty means the shared hash of the options' member password is written instead.
    QString password; // a known member's own password
};

// One row of a warehouse's offer list; drug indexes drugs_.
struct Offer {
    int drug;
    int spelling; // an index into the drug's other spellings, or -1: as the list writes it
    double discount;
    // The sum of the quantities ordered from this offer, added by orderBatch and put on top of the
    // stock that writeOffers writes.
    double reserved;
};

// A warehouse's offers are the contiguous run offers_[firstOffer, firstOffer + offerCount), laid
// out by makeOffers in warehouse order.
struct Warehouse {
    qint64 firstOffer = 0;
    qint64 offerCount = 0;
};

// The state of an order line as orderBatch writes it: Basket has preparation "0" and neither mark,
// Prepared has a preparation time, Executed adds the warehouse's "ok", Arrived adds the pharmacy's
// "ok" too.
enum class LineState { Basket, Prepared, Executed, Arrived };

QString EightDigits(int index) {
    // Multiplying by a number prime to 10^8 spreads the indexes without repeats.
    const qint64 spread = (static_cast<qint64>(index) * 7919 + 3141592) % 100000000;
    return QStringLiteral("%1").arg(spread, 8, 10, QLatin1Char('0'));
}

// Holds the whole generated marketplace in memory while run writes it table by table; every random
// draw comes from random_ in a fixed order, so changing the order of calls or draws changes
// everything the seed produces after that point.
class Generator {
public:
    // now_ is the options' day at 17:30 UTC; every generated time lies before it.
    Generator(Gateway& gateway, const MarketplaceOptions& options)
        : gateway_(gateway), options_(options), random_(options.seed),
          now_(options.today, QTime(17, 30), Qt::UTC) {}

    std::optional<QString> run(MarketplaceSummary& summary);

private:
    void report(const QString& text) const {
        if (options_.progress)
            options_.progress(text);
    }
    std::optional<QString> checkEmpty();
    std::optional<QString> dropIndexes();
    std::optional<QString> restoreIndexes();
    void makeMembers();
    void makeOffers();
    std::optional<QString> writeAccounts(MarketplaceSummary& summary);
    std::optional<QString> writeOrders(MarketplaceSummary& summary);
    std::optional<QString> writeOffers(MarketplaceSummary& summary);
    std::optional<QString> writeSurplus(MarketplaceSummary& summary);

    // One batch of a pharmacy's lines to one warehouse, all in one state.
    bool orderBatch(BulkInsert& out, int pharmacy, int warehouse, LineState state, int lines,
                    MarketplaceSummary& summary);
    int cairo() const { return cairo_; }
    int otherWarehouseIn(int governorate, int besides);
    QString postingText(int governorate, int poster, std::optional<int> firstReserver,
                        qint64* reservations);

    Gateway& gateway_;
    // Kept by reference: the options must outlive the generator.
    const MarketplaceOptions& options_;
    RandomSource random_;
    QDateTime now_;
    int cairo_ = 0;
    std::vector<MarketDrug> drugs_;
    std::vector<std::vector<QString>> respelled_; // each drug's other spellings
    std::vector<Member> pharmacies_;
    std::vector<Member> warehouses_;
    // Parallel to warehouses_: stock_[w] belongs to warehouses_[w].
    std::vector<Warehouse> stock_;
    std::vector<Offer> offers_;
    // Per governorate index, the member indexes living there, in ascending order since place
    // appends them as it goes; with a known pharmacy, pharmaciesIn_[cairo_] therefore starts with
    // 0.
    std::vector<std::vector<int>> pharmaciesIn_;
    std::vector<std::vector<int>> warehousesIn_;
    std::unordered_set<quint64> baskets_;    // pharmacy and warehouse with a basket
    std::unordered_set<quint64> preparedAt_; // warehouse and preparation second
    // The text an offer row and its order lines carry: the drug's own name or the chosen
    // respelling.
    const QString& offerName(const Offer& offer) const {
        return offer.spelling < 0 ? drugs_[offer.drug].name
                                  : respelled_[offer.drug][offer.spelling];
    }
    void makeSpellings();

    // Kept parallel to droppedIndexes_ (the CREATE statements); restoreIndexes moves the order
    // lines' entries out of both lists together.
    QStringList droppedIndexNames_;
    QStringList droppedIndexes_;
    // Empty when no member password is given; such accounts get NULL.
    QString passwordHash_;
};

// The four tables generation writes; each must start empty, and their indexes are dropped and
// re-created.
const QStringList kTables{QStringLiteral("duzozedomydata"), QStringLiteral("duzozedoopera"),
                          QStringLiteral("duzozedobuy"), QStringLiteral("duzozedorawakid")};

std::optional<QString> Generator::checkEmpty() {
    for (const QString& table : kTables) {
        QSqlQuery query(gateway_.database());
        if (auto error =
                gateway_.run(query, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}))
            return error;
        // The first table holding rows ends the check with a message; a failing count query passes
        // its error through.
        if (query.next() && query.value(0).toLongLong() > 0)
            return QStringLiteral(
                       "the table %1 already holds rows: generate into an empty database")
                .arg(table);
    }
    return std::nullopt;
}

// Rows go in much faster without indexes; their exact definitions are kept and
// re-created afterwards, whoever made them.
std::optional<QString> Generator::dropIndexes() {
    QString list;
    // Backends other than SQLite and PostgreSQL keep their indexes, so restoreIndexes has nothing
    // to re-create and only runs the upgrade and ANALYZE.
    switch (gateway_.dialect().backend()) {
    case Backend::Sqlite:
        // On SQLite, automatic indexes behind UNIQUE and PRIMARY KEY constraints have NULL sql and
        // are left in place.
        list = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS "
                              "NOT NULL AND tbl_name IN ('%1')");
        break;
    case Backend::Postgres:
        list = QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
                              "current_schema() AND tablename IN ('%1')");
        break;
    default:
        return std::nullopt;
    }
    QSqlQuery query(gateway_.database());
    // The names are joined with "','" so that the single %1 becomes the list 'a','b','c','d'
    // inside IN (...).
    if (auto error = gateway_.run(query, list.arg(kTables.join(QStringLiteral("','"))), {}))
        return error;
    // Every row is read before any DROP runs, so both lists hold the same indexes in the same
    // order.
    while (query.next()) {
        droppedIndexNames_ << query.value(0).toString();
        droppedIndexes_ << query.value(1).toString();
    }
    for (const QString& name : droppedIndexNames_) {
        QSqlQuery drop(gateway_.database());
        if (auto error = gateway_.run(drop, QStringLiteral("DROP INDEX %1").arg(name), {}))
            return error;
    }
    // The triggers that keep the names' dictionary would read every batch of offers
    // again; the upgrade at the end reads them once.
    for (const QString& trigger :
         {QStringLiteral("offers_drug_names_insert"), QStringLiteral("offers_drug_names_update")}) {
        // Only PostgreSQL has these triggers; IF EXISTS makes a trigger that is already gone
        // harmless.
        if (gateway_.dialect().backend() != Backend::Postgres)
            break;
        QSqlQuery drop(gateway_.database());
        if (auto error = gateway_.run(
                drop, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON duzozedoopera").arg(trigger),
                {}))
            return error;
    }
    return std::nullopt;
}

std::optional<QString> Generator::restoreIndexes() {
    const auto seconds = [](const QElapsedTimer& timer) {
        return static_cast<double>(timer.elapsed()) / 1000.0;
    };
    // PostgreSQL builds the order lines' indexes in a session of its own while this one
    // builds the others, so that two cores work (through libpq: not on ODBC).
    std::optional<SideSession> side;
    QStringList besideNames;
    QElapsedTimer besideTimer;
    // If the side session cannot open, every index is built on this connection instead.
    if (gateway_.dialect().backend() == Backend::Postgres) {
        side.emplace(gateway_.database());
        if (side->openError())
            side.reset();
    }
    if (side) {
        QStringList besideStatements{QStringLiteral("SET maintenance_work_mem = '1GB'")};
        // Walking backwards lets takeAt(i) remove entries without moving those still to be
        // visited; prepend and insert(1, ...) restore the original order, with the SET kept first.
        for (qsizetype i = droppedIndexes_.size() - 1; i >= 0; --i) {
            // The table name followed by a space matches a definition's ON clause for the order
            // lines, not a longer name beginning with it.
            if (!droppedIndexes_.at(i).contains(QStringLiteral("duzozedobuy ")))
                continue;
            besideNames.prepend(droppedIndexNames_.takeAt(i));
            besideStatements.insert(1, droppedIndexes_.takeAt(i));
        }
        besideTimer.start();
        // The statements go as one batch joined by "; "; the side session works on them while the
        // loop below builds the rest here.
        if (auto error = side->start(besideStatements.join(QStringLiteral("; "))))
            return error;
    }
    QElapsedTimer timer;
    for (qsizetype i = 0; i < droppedIndexes_.size(); ++i) {
        timer.start();
        QSqlQuery query(gateway_.database());
        if (auto error = gateway_.run(query, droppedIndexes_.at(i), {}))
            return error;
        report(QStringLiteral("  index %1: %2 s")
                   .arg(droppedIndexNames_.at(i))
                   .arg(seconds(timer), 0, 'f', 1));
    }
    if (side) {
        // The side's indexes must be finished before the upgrade and ANALYZE; its error, if any,
        // ends the method.
        if (auto error = side->wait())
            return error;
        report(QStringLiteral("  indexes %1 (beside the others): %2 s")
                   .arg(besideNames.join(QStringLiteral(", ")))
                   .arg(seconds(besideTimer), 0, 'f', 1));
    }
    // The schema's own upgrade makes what the server keeps beyond the indexes: on
    // PostgreSQL the dictionary of the offers' names, filled from the offers in one go.
    timer.start();
    // Runs only after every index is back, so the upgrade works on the complete tables.
    if (auto error = EnsureSchema(gateway_))
        return error;
    report(QStringLiteral("  schema upgrade (names' dictionary): %1 s")
               .arg(seconds(timer), 0, 'f', 1));
    QSqlQuery analyze(gateway_.database());
    // ANALYZE's result is the method's result: its error or nothing.
    return gateway_.run(analyze, QStringLiteral("ANALYZE"), {});
}

void Generator::makeMembers() {
    const auto& governorates = Governorates();
    const int count = static_cast<int>(governorates.size());
    std::vector<double> weights;
    for (int g = 0; g < count; ++g) {
        // Cairo's table weight is replaced by the scale's own; if no caption matches, cairo_ stays
        // at 0.
        weights.push_back(GovernorateWeight(governorates[g].caption));
        if (governorates[g].caption == kCairo) {
            cairo_ = g;
            weights.back() = options_.scale.cairoWeight;
        }
    }
    pharmaciesIn_.assign(count, {});
    warehousesIn_.assign(count, {});

    // Places total members of one kind over the governorates in proportion to the weights, then
    // builds each member with a district, number, name and address.
    const auto place = [&](int total, std::vector<Member>& members,
                           std::vector<std::vector<int>>& byGovernorate,
                           const std::optional<KnownMember>& known, bool warehouse) {
        std::vector<int> governorateOf;
        const auto shares = Apportion(total, weights);
        for (int g = 0; g < count; ++g)
            governorateOf.insert(governorateOf.end(), static_cast<std::size_t>(shares[g]), g);
        // A Fisher–Yates shuffle, so governorates are mixed over the member indexes rather than
        // grouped.
        for (std::size_t i = governorateOf.size(); i > 1; --i)
            std::swap(governorateOf[i - 1], governorateOf[random_.below(i)]);
        // Swapping keeps every governorate's count; only when Cairo got no member does the front
        // slot become Cairo, moving one member there from another governorate.
        if (known && !governorateOf.empty()) {
            // The known member lives in Cairo: trade places with a Cairo member.
            const auto cairoAt = std::find(governorateOf.begin(), governorateOf.end(), cairo_);
            if (cairoAt != governorateOf.end())
                std::swap(*cairoAt, governorateOf.front());
            else
                governorateOf.front() = cairo_;
        }
        members.reserve(governorateOf.size());
        for (std::size_t i = 0; i < governorateOf.size(); ++i) {
            const int g = governorateOf[i];
            const QStringList& districts = governorates[g].districts;
            Member member;
            member.governorate = g;
            member.markaz = districts.at(static_cast<int>(random_.below(districts.size())));
            const int index = static_cast<int>(i);
            // Numbers depend only on the index; a pharmacy's name is drawn from random_, a
            // warehouse's comes from its index.
            member.number = warehouse ? WarehouseNumber(index) : PharmacyNumber(index);
            member.name = warehouse ? WarehouseName(index) : PharmacyName(random_);
            member.address = MemberAddress(random_, member.markaz);
            // The known member takes the options' number, name and password but keeps the drawn
            // district and address.
            if (i == 0 && known) {
                member.number = known->number;
                member.name = known->name;
                member.password = known->password;
            }
            byGovernorate[g].push_back(index);
            members.push_back(member);
        }
    };
    // Pharmacies are placed before warehouses; swapping these calls would change every draw of
    // both.
    place(options_.scale.pharmacies, pharmacies_, pharmaciesIn_, options_.pharmacy, false);
    place(options_.scale.warehouses, warehouses_, warehousesIn_, options_.warehouse, true);
}

void Generator::makeOffers() {
    const qint64 warehouses = std::max<qint64>(1, static_cast<qint64>(warehouses_.size()));
    // At least one warehouse and one offer per warehouse are assumed, so the division and clamp
    // below stay defined.
    const qint64 perWarehouse = std::max<qint64>(1, options_.scale.offers / warehouses);
    // Example: 100000 offers over 200 warehouses gives 500 per warehouse and 6000 names; the clamp
    // keeps the list between 600 and 60000 names.
    const int universe = static_cast<int>(std::clamp<qint64>(perWarehouse * 12, 600, 60000));
    // The names come from a seed of their own, so the list does not depend on draws already taken
    // from random_.
    drugs_ = MakeDrugNames(universe, options_.seed ^ 0xD5A61266F0C9392CULL);
    const qint64 names = static_cast<qint64>(drugs_.size());

    // Warehouses differ in size: a few big ones carry several times the offers of the small.
    std::vector<double> sizes;
    for (std::size_t w = 0; w < warehouses_.size(); ++w)
        sizes.push_back(
            w == 0 && options_.warehouse ? 3.25 : 0.25 + 3.0 * random_.unit() * random_.unit());
    const auto counts = Apportion(options_.scale.offers, sizes);

    std::vector<char> taken(static_cast<std::size_t>(names), 0);
    std::vector<int> chosen;
    stock_.resize(warehouses_.size());
    for (std::size_t w = 0; w < warehouses_.size(); ++w) {
        // A warehouse offers each name at most once, so its count is capped at the number of
        // names.
        const qint64 count = std::min(counts[w], names);
        chosen.clear();
        // When more than half the names are needed, a partial Fisher–Yates shuffle takes the first
        // count of a permutation, since rejecting repeated draws would waste many of them;
        // otherwise skewed draws with rejection favour popular names.
        if (count * 2 > names) {
            std::vector<int> all(static_cast<std::size_t>(names));
            for (int d = 0; d < names; ++d)
                all[d] = d;
            for (qint64 i = 0; i < count; ++i)
                std::swap(all[i], all[i + static_cast<qint64>(random_.below(names - i))]);
            chosen.assign(all.begin(), all.begin() + count);
        } else {
            // Popular names (the front of the list) are offered by most warehouses.
            while (static_cast<qint64>(chosen.size()) < count) {
                const int d = static_cast<int>(random_.skewed(names, 1.7));
                if (!taken[d]) {
                    taken[d] = 1;
                    chosen.push_back(d);
                }
            }
            // taken is cleared for the next warehouse, which may offer the same names.
            for (int d : chosen)
                taken[d] = 0;
        }
        stock_[w].firstOffer = static_cast<qint64>(offers_.size());
        stock_[w].offerCount = count;
        for (int d : chosen)
            offers_.push_back({d, -1, 5.0 + 0.5 * static_cast<double>(random_.skewed(61, 1.3)), 0});
    }
    if (options_.scale.respelledShare > 0)
        makeSpellings();
}

// Other spellings come from a source of their own, so that the rest of the marketplace
// stays what the seed makes without them. Every spelling is new: no warehouse ends up
// with two offers of one name.
void Generator::makeSpellings() {
    // Seeded with every drug name, so a spelling equal to another drug's name or to an earlier
    // drug's spelling is dropped.
    QSet<QString> names;
    for (const MarketDrug& drug : drugs_)
        names.insert(drug.name);
    respelled_.resize(drugs_.size());
    for (std::size_t d = 0; d < drugs_.size(); ++d)
        for (const QString& spelling : OtherSpellings(drugs_[d].name))
            if (!names.contains(spelling)) {
                names.insert(spelling);
                respelled_[d].push_back(spelling);
            }
    // The separate source leaves random_ untouched, so turning respellings on or off changes
    // nothing else.
    RandomSource spellings(options_.seed ^ 0x6A09E667F3BCC908ULL);
    for (Offer& offer : offers_) {
        const auto& other = respelled_[offer.drug];
        // Each offer independently takes one of its drug's spellings with the scale's share as
        // probability; drugs with none keep the list's name.
        if (!other.empty() && spellings.chance(options_.scale.respelledShare))
            offer.spelling = static_cast<int>(spellings.below(other.size()));
    }
}

std::optional<QString> Generator::writeAccounts(MarketplaceSummary& summary) {
    // Hashed once and shared by every member without a password of its own.
    if (!options_.memberPassword.isEmpty())
        passwordHash_ = HashPassword(options_.memberPassword);
    BulkInsert out(gateway_, QStringLiteral("duzozedomydata"),
                   {QStringLiteral("storename"), QStringLiteral("storeadress"),
                    QStringLiteral("storeid"), QStringLiteral("storetype"),
                    QStringLiteral("mohafaza"), QStringLiteral("markaz"),
                    QStringLiteral("passhash")});
    const auto& governorates = Governorates();
    // Type 1 is written for pharmacies and 2 for warehouses; an empty hash becomes a NULL of
    // string type rather than an empty text.
    const auto write = [&](const Member& member, int type) {
        const QString hash =
            member.password.isEmpty() ? passwordHash_ : HashPassword(member.password);
        return out.add(
            {member.name, member.address, member.number, type,
             governorates[member.governorate].caption, member.markaz,
             hash.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(hash)});
    };
    // Writing stops at the first rejected row; finish() then gives the method's result.
    for (const Member& member : pharmacies_)
        if (!write(member, 1))
            break;
    for (const Member& member : warehouses_)
        if (!write(member, 2))
            break;
    // The operator account is written as a pharmacy in Cairo, in the governorate's fourth district
    // or an empty one when it has fewer; its address is drawn after every member's.
    if (options_.operatorAccount) {
        Member operatorMember;
        operatorMember.number = options_.operatorAccount->number;
        operatorMember.name = options_.operatorAccount->name;
        operatorMember.password = options_.operatorAccount->password;
        operatorMember.governorate = cairo_;
        operatorMember.markaz = governorates[cairo_].districts.value(3);
        operatorMember.address = MemberAddress(random_, operatorMember.markaz);
        write(operatorMember, 1);
    }
    auto error = out.finish();
    // Counted even when finish reports an error, so the summary shows how far writing got.
    summary.accounts = out.rowsWritten();
    return error;
}

int Generator::otherWarehouseIn(int governorate, int besides) {
    const auto& candidates = warehousesIn_[governorate];
    // Up to 16 random picks among the governorate's warehouses, skipping besides and warehouses
    // without offers; -1 when none turns up, which can happen even if one exists. Passing -1 as
    // besides excludes nobody.
    for (int attempt = 0; attempt < 16 && !candidates.empty(); ++attempt) {
        const int w = candidates[random_.below(candidates.size())];
        if (w != besides && stock_[w].offerCount > 0)
            return w;
    }
    return -1;
}

bool Generator::orderBatch(BulkInsert& out, int pharmacy, int warehouse, LineState state, int lines,
                           MarketplaceSummary& summary) {
    const Warehouse& stock = stock_[warehouse];
    // Each line takes a different offer, so a batch cannot be longer than the warehouse's list;
    // without this cap the draw loop below would never end.
    lines = static_cast<int>(std::min<qint64>(lines, stock.offerCount));
    if (lines <= 0)
        return true;
    if (state == LineState::Basket) {
        // The pharmacy in the high 32 bits, the warehouse in the low; a second basket for the same
        // pair writes nothing and counts nothing.
        const quint64 key =
            (static_cast<quint64>(pharmacy) << 32) | static_cast<quint32>(warehouse);
        if (!baskets_.insert(key).second)
            return true; // one unprepared line per pharmacy, drug and warehouse
    }
    // The moment the warehouse prepared the batch, and the lines ordered before it.
    qint64 agoSeconds = 0;
    // Older states lie further back: a basket within 2 days, a preparation 1 minute plus up to 3
    // days, an execution 1 day plus up to 13, an arrival 3 days plus up to 362.
    switch (state) {
    case LineState::Basket:
        agoSeconds = random_.below(2 * 86400);
        break;
    case LineState::Prepared:
        agoSeconds = 60 + random_.below(3 * 86400);
        break;
    case LineState::Executed:
        agoSeconds = 86400 + random_.below(13 * 86400);
        break;
    case LineState::Arrived:
        agoSeconds = 3 * 86400 + random_.below(362 * 86400);
        break;
    }
    QDateTime prepared = now_.addSecs(-agoSeconds);
    QString preparation = QStringLiteral("0");
    if (state != LineState::Basket) {
        quint64 key = 0;
        // The key pairs the warehouse with the second, so each warehouse's preparation time is
        // unique and its stamp identifies the batch; two batches drawn at the same second end one
        // second apart.
        do {
            prepared = prepared.addSecs(-1);
            key = (static_cast<quint64>(warehouse) << 40) ^
                  static_cast<quint64>(prepared.toSecsSinceEpoch());
        } while (!preparedAt_.insert(key).second);
        preparation = TimeStamp(prepared);
    }
    // A basket has no preparation, so its drawn moment serves as its order time; other batches
    // were ordered 10 minutes to about a day before their preparation.
    QDateTime ordered = state == LineState::Basket
                            ? prepared
                            : prepared.addSecs(-600 - static_cast<qint64>(random_.below(86400)));

    const Member& buyer = pharmacies_[pharmacy];
    const Member& seller = warehouses_[warehouse];
    const QString governorate = Governorates()[buyer.governorate].caption;
    // Unmarked is the empty text, as the column default, never NULL.
    const QString unmarked = QStringLiteral("");
    const QString arrived = state == LineState::Arrived ? QStringLiteral("ok") : unmarked;
    const QString executed = state == LineState::Arrived || state == LineState::Executed
                                 ? QStringLiteral("ok")
                                 : unmarked;
    // Offers already used in this batch; draws favour the front of the warehouse's range and
    // repeat until a new one comes up.
    std::vector<qint64> picked;
    for (int j = 0; j < lines; ++j) {
        qint64 offerIndex = 0;
        do {
            offerIndex =
                stock.firstOffer + static_cast<qint64>(random_.skewed(stock.offerCount, 1.5));
        } while (std::find(picked.begin(), picked.end(), offerIndex) != picked.end());
        picked.push_back(offerIndex);
        Offer& offer = offers_[static_cast<std::size_t>(offerIndex)];
        const MarketDrug& drug = drugs_[offer.drug];
        const QString& name = offerName(offer);
        // Mostly small quantities, with a 5 % chance of a bulk order of 20 to 100.
        double quantity = 1 + static_cast<double>(random_.skewed(10, 2.2));
        if (random_.chance(0.05))
            quantity = 20 + static_cast<double>(random_.below(81));
        offer.reserved += quantity;
        // Lines of a basket go in one after another, the newest last.
        const QDateTime at = ordered.addSecs(-static_cast<qint64>(lines - j) *
                                             (5 + static_cast<qint64>(random_.below(120))));
        // The values follow the column order given to BulkInsert in writeOrders; a rejected row
        // returns false and leaves the summary without this batch.
        if (!out.add({seller.name, buyer.name, DateStamp(at), name, offer.discount, quantity,
                      drug.price, governorate, buyer.markaz, buyer.number, arrived, executed,
                      TimeStamp(at), seller.number, preparation}))
            return false;
    }
    switch (state) {
    case LineState::Basket:
        summary.basketLines += lines;
        break;
    case LineState::Prepared:
        summary.preparedLines += lines;
        break;
    case LineState::Executed:
        summary.executedLines += lines;
        break;
    case LineState::Arrived:
        summary.arrivedLines += lines;
        break;
    }
    summary.orderLines += lines;
    return true;
}

std::optional<QString> Generator::writeOrders(MarketplaceSummary& summary) {
    BulkInsert out(
        gateway_, QStringLiteral("duzozedobuy"),
        {QStringLiteral("storegomla"), QStringLiteral("storecut"), QStringLiteral("datee"),
         QStringLiteral("drugname"), QStringLiteral("diskout"), QStringLiteral("quant"),
         QStringLiteral("price"), QStringLiteral("mohafaza"), QStringLiteral("markaz"),
         QStringLiteral("storeid"), QStringLiteral("oksaidaly"), QStringLiteral("okmagzan"),
         QStringLiteral("dateelong"), QStringLiteral("storeidm"), QStringLiteral("oknumber")});

    // The known members see every state of an order at once: a basket, lines in
    // preparation and in delivery, a history, and new orders waiting at the warehouse.
    const bool knownPharmacy = options_.pharmacy && !pharmacies_.empty();
    const bool knownWarehouse = options_.warehouse && !warehouses_.empty();
    if (knownPharmacy) {
        if (knownWarehouse)
            orderBatch(out, 0, 0, LineState::Basket, 5, summary);
        // otherWarehouseIn with 0 keeps these batches away from the known warehouse; the arrived
        // ones below accept any Cairo warehouse.
        if (const int w = otherWarehouseIn(cairo_, 0); w >= 0)
            orderBatch(out, 0, w, LineState::Basket, 3, summary);
        if (const int w = otherWarehouseIn(cairo_, 0); w >= 0)
            orderBatch(out, 0, w, LineState::Prepared, 4, summary);
        if (knownWarehouse)
            orderBatch(out, 0, 0, LineState::Executed, 3, summary);
        for (int i = 0; i < 4; ++i)
            if (const int w = otherWarehouseIn(cairo_, -1); w >= 0)
                orderBatch(out, 0, w, LineState::Arrived, 4, summary);
    }
    if (knownWarehouse) {
        // The first six Cairo pharmacies in index order, skipping pharmacy 0, order from the known
        // warehouse: the first four positions as baskets, the rest prepared, so with a known
        // pharmacy only five batches come in.
        const auto& neighbours = pharmaciesIn_[cairo_];
        for (std::size_t i = 0; i < neighbours.size() && i < 6; ++i)
            if (neighbours[i] != 0)
                orderBatch(out, neighbours[i], 0, i < 4 ? LineState::Basket : LineState::Prepared,
                           random_.between(2, 6), summary);
    }

    // Pharmacies order from warehouses of their own governorate only.
    std::vector<int> buyers;
    // Only pharmacies of governorates with a warehouse buy, so the sellers list at each draw below
    // is never empty.
    for (std::size_t g = 0; g < pharmaciesIn_.size(); ++g)
        if (!warehousesIn_[g].empty())
            buyers.insert(buyers.end(), pharmaciesIn_[g].begin(), pharmaciesIn_[g].end());
    const qint64 total = options_.scale.orderLines;
    const struct {
        LineState state;
        double share;
    } plan[] = {{LineState::Basket, 0.06},
                {LineState::Prepared, 0.08},
                {LineState::Executed, 0.12},
                {LineState::Arrived, 0.74}};
    // Targets are cumulative and include the known members' lines: with 1000 lines, baskets run to
    // 60, prepared to 140, executed to 260 and arrived to the full 1000.
    qint64 planned = 0;
    for (const auto& part : plan) {
        const qint64 target =
            part.state == LineState::Arrived
                ? total
                : planned + static_cast<qint64>(static_cast<double>(total) * part.share);
        planned = target;
        // A thousand batches in a row that add nothing, such as baskets for pairs that already
        // have one, end the phase short of its target.
        int stalled = 0;
        while (summary.orderLines < target && !buyers.empty() && stalled < 1000) {
            const int pharmacy = buyers[random_.skewed(buyers.size(), 1.4)];
            const auto& sellers = warehousesIn_[pharmacies_[pharmacy].governorate];
            const int warehouse = sellers[random_.below(sellers.size())];
            // A batch never passes the phase's target, so each phase ends exactly on it unless it
            // stalls.
            const int lines = static_cast<int>(std::min<qint64>(
                target - summary.orderLines, 1 + static_cast<qint64>(random_.skewed(20, 1.8))));
            const qint64 before = summary.orderLines;
            if (!orderBatch(out, pharmacy, warehouse, part.state, lines, summary))
                break;
            stalled = summary.orderLines == before ? stalled + 1 : 0;
            // Progress is reported each time the count crosses a multiple of 500000.
            if (summary.orderLines / 500000 != before / 500000)
                report(QStringLiteral("  %1 order lines").arg(summary.orderLines));
        }
    }
    return out.finish();
}

std::optional<QString> Generator::writeOffers(MarketplaceSummary& summary) {
    BulkInsert out(gateway_, QStringLiteral("duzozedoopera"),
                   {QStringLiteral("drugname"), QStringLiteral("price"), QStringLiteral("diskout"),
                    QStringLiteral("minimum"), QStringLiteral("storeid"), QStringLiteral("dates"),
                    QStringLiteral("storename"), QStringLiteral("mohafaza"),
                    QStringLiteral("markaz"), QStringLiteral("quant")});
    const auto& governorates = Governorates();
    // A pick from this list gives each minimum order its weight by repetition.
    static const int kMinimums[] = {1, 1, 1, 1, 1, 1, 2, 3, 5, 10};
    for (std::size_t w = 0; w < warehouses_.size(); ++w) {
        const Member& seller = warehouses_[w];
        const Warehouse& stock = stock_[w];
        const QString governorate = governorates[seller.governorate].caption;
        for (qint64 i = 0; i < stock.offerCount; ++i) {
            const Offer& offer = offers_[static_cast<std::size_t>(stock.firstOffer + i)];
            // Every offer covers what was ordered from it; some are about to run out.
            const double left = random_.chance(0.1)
                                    ? static_cast<double>(random_.below(6))
                                    : 20.0 + static_cast<double>(random_.below(800));
            // The offer's date is one of the last 60 days, stored as the number DateStamp's text
            // reads as.
            const int dated =
                DateStamp(now_.addDays(-static_cast<qint64>(random_.below(60)))).toInt();
            if (!out.add({offerName(offer), drugs_[offer.drug].price, offer.discount,
                          random_.pick(kMinimums), seller.number, dated, seller.name, governorate,
                          seller.markaz, offer.reserved + left}))
                return out.finish();
        }
    }
    auto error = out.finish();
    summary.offers = out.rowsWritten();
    return error;
}

QString Generator::postingText(int governorate, int poster, std::optional<int> firstReserver,
                               qint64* reservations) {
    // Most postings have no reservation yet; the board counts a text past 100 characters as full.
    const double draw = random_.unit();
    // Wanted reservers: none for 55 % of postings, one for 25 %, two for 12 %, else three to five.
    int wanted = draw < 0.55 ? 0 : draw < 0.8 ? 1 : draw < 0.92 ? 2 : random_.between(3, 5);
    const auto& neighbours = pharmaciesIn_[governorate];
    QString text;
    std::vector<int> reservers;
    // A given first reserver leads the list and guarantees at least one.
    if (firstReserver) {
        reservers.push_back(*firstReserver);
        wanted = std::max(wanted, 1);
    }
    // Reservers are drawn from the poster's governorate, never the poster and never twice, within
    // 20 draws, so fewer than wanted may come.
    for (int attempt = 0;
         static_cast<int>(reservers.size()) < wanted && attempt < 20 && !neighbours.empty();
         ++attempt) {
        const int candidate = neighbours[random_.below(neighbours.size())];
        if (candidate != poster &&
            std::find(reservers.begin(), reservers.end(), candidate) == reservers.end())
            reservers.push_back(candidate);
    }
    for (int r : reservers) {
        // The check comes before appending, so the last entry may carry the text past 100
        // characters; only the entries written add to the reservation count.
        if (text.size() > 100)
            break;
        text += QStringLiteral("\r\n%1  -  %2").arg(pharmacies_[r].name, pharmacies_[r].number);
        ++*reservations;
    }
    return text;
}

std::optional<QString> Generator::writeSurplus(MarketplaceSummary& summary) {
    BulkInsert out(gateway_, QStringLiteral("duzozedorawakid"),
                   {QStringLiteral("storename"), QStringLiteral("datee"),
                    QStringLiteral("drugname"), QStringLiteral("quant"), QStringLiteral("price"),
                    QStringLiteral("mohafaza"), QStringLiteral("markaz"), QStringLiteral("storeid"),
                    QStringLiteral("expire"), QStringLiteral("chating")});
    const auto& governorates = Governorates();
    // The key joins the poster's number and drug name with "|".
    QSet<QString> posted; // one posting per member and drug
    const auto post = [&](const Member& poster, int posterPharmacy, std::optional<int> reserver) {
        const MarketDrug& drug = drugs_[random_.skewed(drugs_.size(), 1.3)];
        const QString key = poster.number + QLatin1Char('|') + drug.name;
        // A repeated pair writes nothing and still reports success, so the caller's loops go on.
        if (posted.contains(key))
            return true;
        posted.insert(key);
        // The expiry is 1 to 18 months after the options' day, written as two-digit year and
        // month.
        const QDate expires = options_.today.addMonths(random_.between(1, 18));
        return out.add(
            {poster.name, DateStamp(now_.addDays(-static_cast<qint64>(random_.below(90)))),
             drug.name, static_cast<double>(random_.between(1, 30)), drug.price,
             governorates[poster.governorate].caption, poster.markaz, poster.number,
             expires.toString(QStringLiteral("yyMM")),
             postingText(poster.governorate, posterPharmacy, reserver, &summary.reservations)});
    };
    if (options_.pharmacy && !pharmacies_.empty()) {
        // Three draws give the known pharmacy up to three postings of its own, fewer when a drug
        // repeats.
        for (int i = 0; i < 3; ++i)
            post(pharmacies_[0], 0, std::nullopt);
        // The first five Cairo pharmacies other than 0 post with the known pharmacy as first
        // reserver.
        for (std::size_t i = 0; i < pharmaciesIn_[cairo_].size() && i < 5; ++i)
            if (const int p = pharmaciesIn_[cairo_][i]; p != 0)
                post(pharmacies_[p], p, 0);
    }
    if (options_.warehouse && !warehouses_.empty())
        for (int i = 0; i < 2; ++i)
            post(warehouses_[0], -1, std::nullopt);
    int stalled = 0;
    // Runs until the distinct postings reach the scale's count, about 15 % by warehouses; a
    // thousand draws in a row without a new posting end it early.
    while (posted.size() < options_.scale.surplusPostings && stalled < 1000) {
        const qsizetype before = posted.size();
        const bool byWarehouse = random_.chance(0.15) && !warehouses_.empty();
        bool ok = true;
        if (byWarehouse) {
            ok = post(warehouses_[random_.below(warehouses_.size())], -1, std::nullopt);
        } else if (!pharmacies_.empty()) {
            const int p = static_cast<int>(random_.below(pharmacies_.size()));
            ok = post(pharmacies_[p], p, std::nullopt);
        }
        if (!ok)
            break;
        stalled = posted.size() == before ? stalled + 1 : 0;
    }
    auto error = out.finish();
    summary.surplusPostings = out.rowsWritten();
    return error;
}

std::optional<QString> Generator::run(MarketplaceSummary& summary) {
    QElapsedTimer whole;
    whole.start();
    if (auto error = checkEmpty())
        return error;
    if (auto error = dropIndexes())
        return error;
    // This connection only: no waiting for the disk while the rows go in.
    QStringList tuning;
    if (gateway_.dialect().backend() == Backend::Sqlite)
        tuning = {QStringLiteral("PRAGMA synchronous = OFF"),
                  QStringLiteral("PRAGMA journal_mode = MEMORY")};
    else if (gateway_.dialect().backend() == Backend::Postgres)
        tuning = {QStringLiteral("SET synchronous_commit = off"),
                  // Room to sort the keys and gather the trigrams when the indexes are built.
                  QStringLiteral("SET maintenance_work_mem = '1GB'")};
    // These settings apply to this connection only; their results are not checked.
    for (const QString& statement : tuning) {
        QSqlQuery query(gateway_.database());
        gateway_.run(query, statement, {});
    }

    QElapsedTimer step;
    // Calls one write method with the shared summary and reports its time even when it fails.
    const auto timed = [&](const QString& what, auto work) -> std::optional<QString> {
        step.start();
        auto error = (this->*work)(summary);
        report(QStringLiteral("%1: %2 s")
                   .arg(what)
                   .arg(static_cast<double>(step.elapsed()) / 1000.0, 0, 'f', 1));
        return error;
    };
    // makeOffers sizes its lists from warehouses_, so members come first.
    makeMembers();
    makeOffers();
    report(QStringLiteral("%1 pharmacies, %2 warehouses, %3 drug names")
               .arg(pharmacies_.size())
               .arg(warehouses_.size())
               .arg(drugs_.size()));
    if (auto error = timed(QStringLiteral("accounts"), &Generator::writeAccounts))
        return error;
    // Orders precede offers: writeOffers adds each offer's reserved quantity to its stock.
    if (auto error = timed(QStringLiteral("order lines"), &Generator::writeOrders))
        return error;
    if (auto error = timed(QStringLiteral("offers"), &Generator::writeOffers))
        return error;
    if (auto error = timed(QStringLiteral("surplus postings"), &Generator::writeSurplus))
        return error;
    // Index, upgrade and ANALYZE time is measured separately and stored in the summary.
    step.start();
    if (auto error = restoreIndexes())
        return error;
    summary.indexSeconds = static_cast<double>(step.elapsed()) / 1000.0;
    report(QStringLiteral("indexes and statistics: %1 s").arg(summary.indexSeconds, 0, 'f', 1));
    summary.seconds = static_cast<double>(whole.elapsed()) / 1000.0;
    return std::nullopt;
}

} // namespace

std::optional<MarketplaceScale> ScaleNamed(const QString& name) {
    // Presets by name; an unknown name gives nothing.
    if (name == QLatin1String("demo"))
        return MarketplaceScale{name, 80, 12, 3000, 4000, 300};
    if (name == QLatin1String("small"))
        return MarketplaceScale{name, 2000, 200, 100000, 200000, 5000};
    if (name == QLatin1String("large"))
        return MarketplaceScale{name, 20000, 2000, 1000000, 2000000, 50000};
    // This preset also sets two further fields; the others keep their defaults.
    if (name == QLatin1String("national"))
        return MarketplaceScale{name, 25000, 3000, 15000000, 30000000, 100000, 21, 0.3};
    return std::nullopt;
}

// The same names ScaleNamed accepts.
QStringList ScaleNames() {
    return {QStringLiteral("demo"), QStringLiteral("small"), QStringLiteral("large"),
            QStringLiteral("national")};
}

QString PharmacyNumber(int index) {
    // Ten characters: "11" for even indexes, "12" for odd; index 1 gives "1203149511".
    return (index % 2 == 0 ? QStringLiteral("11") : QStringLiteral("12")) + EightDigits(index);
}

QString WarehouseNumber(int index) {
    // Shares its eight digits with the pharmacy of the same index and differs by the prefix.
    return QStringLiteral("15") + EightDigits(index);
}

std::optional<QString> GenerateMarketplace(Gateway& gateway, const MarketplaceOptions& options,
                                           MarketplaceSummary* summary) {
    if (!gateway.open())
        return QStringLiteral("the database could not be opened");
    // Without a caller's summary the results go to this local one and are dropped.
    MarketplaceSummary local;
    Generator generator(gateway, options);
    auto error = generator.run(summary ? *summary : local);
    return error;
}
