// Two hundred desks of a server-enforced marketplace at once, each logged in as its own
// member through PgBouncer in transaction mode (the server connection under a desk
// changes between its transactions): pharmacies search and order the same scarce offers,
// warehouses read their incoming lines. Afterwards no offer is reserved beyond its stock,
// every order a desk was told was placed is there and nothing else is, and no desk ever
// saw a line or a login that was not its own.
#include "data/acting_member.h"
#include "data/enforced_server.h"
#include "data/gateway.h"
#include "data/server_setup.h"
#include "fulfilment/order_store.h"
#include "purchasing/basket_store.h"
#include "purchasing/offer_search.h"
#include "purchasing/order_placement.h"
#include "support/postgres_server.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <latch>
#include <map>
#include <thread>

namespace {

constexpr int kPharmacies = 160;
constexpr int kWarehouses = 40;
constexpr int kRounds = 3;
constexpr int kOrdersPerRound = 2;
constexpr double kStock = 5;
const QString kPrefix = QStringLiteral("5550004");
const QString kGovernorate = QStringLiteral("القاهرة");
const QString kScarce = QStringLiteral("نادر");
const QStringList kDrugs = {QStringLiteral("دواء نادر شراب"), QStringLiteral("دواء نادر اقراص")};

QString NumberOf(int desk) {
    return kPrefix + QStringLiteral("%1").arg(desk + 1, 3, 10, QLatin1Char('0'));
}

QString PasswordOf(const QString& number) {
    return QStringLiteral("desk-") + number;
}

ActingMember MemberOf(int desk) {
    const bool pharmacy = desk < kPharmacies;
    return {NumberOf(desk),
            (pharmacy ? QStringLiteral("صيدلية %1") : QStringLiteral("مخزن %1")).arg(desk),
            kGovernorate, QStringLiteral("مدينة نصر"), qint16(pharmacy ? 1 : 2)};
}

// The last placed quantity of each offer (warehouse name and drug) of one pharmacy: its
// basket line for that offer, since an order replaces the line it had.
using Basket = std::map<std::pair<QString, QString>, double>;

struct DeskReport {
    QStringList problems;
    Basket basket;
    int placed = 0;
    int shortStock = 0;
};

// The rows of a query, each row its columns joined by "|".
QStringList Rows(Gateway& gateway, const QString& sql, const QVariantList& values = {}) {
    QStringList rows;
    auto query = gateway.select(sql, values);
    while (query && query->next()) {
        QStringList row;
        for (int c = 0; c < query->record().count(); ++c)
            row.append(query->value(c).toString());
        rows.append(row.join(QLatin1Char('|')));
    }
    return rows;
}

// What a desk may see of the order lines, asked of the server without any filter of the
// desk's own: the server's rules alone decide, by the session's login.
void CheckOnlyOwnLines(Gateway& gateway, const ActingMember& me, DeskReport& report) {
    const QStringList login = Rows(gateway, QStringLiteral("SELECT session_user"));
    if (login != QStringList{MemberRole(me.number)})
        report.problems.append(QStringLiteral("logged in as %1").arg(login.join(u',')));
    const QString column = me.type == 1 ? QStringLiteral("storeid") : QStringLiteral("storeidm");
    for (const QString& owner :
         Rows(gateway, QStringLiteral("SELECT %1 FROM duzozedobuy").arg(column))) {
        if (owner != me.number)
            report.problems.append(QStringLiteral("saw a line of %1").arg(owner));
    }
}

void RunPharmacy(Gateway& gateway, const ActingMember& me, int desk, DeskReport& report) {
    for (int round = 0; round < kRounds; ++round) {
        const auto found = SearchOffers(gateway, me, kScarce);
        if (!found || found->empty()) {
            report.problems.append(QStringLiteral("the search found nothing"));
            return;
        }
        for (const FoundOffer& offer : *found) {
            if (offer.reserved.toDouble() > offer.quant.toDouble())
                report.problems.append(QStringLiteral("shown reserved beyond the stock"));
        }
        for (int i = 0; i < kOrdersPerRound; ++i) {
            const auto pick =
                static_cast<std::size_t>(desk + round * kOrdersPerRound + i) % found->size();
            const FoundOffer& offer = (*found)[pick];
            const OrderRequest request{offer.storename,        offer.storeid,
                                       offer.drugname,         offer.diskout.toDouble(),
                                       offer.price.toDouble(), double(1 + (desk + i) % 3)};
            switch (PlaceOrder(gateway, me, request, QDateTime::currentDateTime())) {
            case OrderOutcome::Placed:
                ++report.placed;
                report.basket[{offer.storename, offer.drugname}] = request.quantity;
                break;
            case OrderOutcome::ShortStock:
                ++report.shortStock;
                break;
            case OrderOutcome::TermsChanged:
            case OrderOutcome::TooLong:
            case OrderOutcome::Failed:
                report.problems.append(QStringLiteral("an order of %1 failed").arg(offer.drugname));
                break;
            }
        }
        // The basket as the pharmacy's screen reads it is exactly what it placed.
        Basket seen;
        if (const auto lines = CurrentOrderLines(gateway, me)) {
            for (const BasketLine& line : *lines) {
                seen[{line.storegomla, line.drugname}] = line.quant.toDouble();
                if (line.storeid != me.number)
                    report.problems.append(QStringLiteral("a basket line of %1").arg(line.storeid));
            }
        }
        if (seen != report.basket)
            report.problems.append(QStringLiteral("the basket differs from the orders placed"));
        CheckOnlyOwnLines(gateway, me, report);
    }
}

void RunWarehouse(Gateway& gateway, const ActingMember& me, DeskReport& report) {
    for (int round = 0; round < kRounds; ++round) {
        const auto read = ReadOrderLines(gateway, WarehouseLines(me), [](OrderLine&&) {});
        if (!read)
            report.problems.append(QStringLiteral("the incoming lines could not be read"));
        CheckOnlyOwnLines(gateway, me, report);
    }
}

} // namespace

class ManyDesks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void desksThroughPgBouncer();

private:
    QString superuserValue(const QString& sql, bool maintenance = false) {
        return SuperuserValue(port_, maintenance ? QStringLiteral("postgres") : database_, sql);
    }
    ConnectionSettings settingsAs(const QString& user, const QString& password, int port) const;

    int port_ = 0;
    int pgbouncerPort_ = 0;
    QString database_;
    QString owner_;
};

ConnectionSettings ManyDesks::settingsAs(const QString& user, const QString& password,
                                         int port) const {
    ConnectionSettings settings = TestServerSettings(port, database_, user, password);
    settings.connectTimeoutSeconds = 60;
    return settings;
}

void ManyDesks::initTestCase() {
    RUKNA_REQUIRE_POOLED_SERVER(ports);
    port_ = ports->server;
    pgbouncerPort_ = ports->pgbouncer;
    database_ = QStringLiteral("rk_desks_%1").arg(QCoreApplication::applicationPid());
    owner_ = CreateOwnedDatabase(port_, database_);

    // The marketplace, written by its owner before the set-up: the members, and two
    // offers of a few boxes from each warehouse.
    {
        Gateway owner(settingsAs(owner_, {}, port_), QStringLiteral("desks_owner"));
        owner.setErrorSink([](const QString& error) { qFatal("%s", qPrintable(error)); });
        QVERIFY(owner.open());
        for (int desk = 0; desk < kPharmacies + kWarehouses; ++desk) {
            const ActingMember m = MemberOf(desk);
            QVERIFY(
                owner.execute(QStringLiteral("INSERT INTO duzozedomydata (storeid, storename, "
                                             "storetype, mohafaza, markaz) VALUES (?, ?, ?, ?, ?)"),
                              {m.number, m.name, m.type, m.governorate, m.district}));
            for (int d = 0; m.type == 2 && d < kDrugs.size(); ++d)
                QVERIFY(owner.execute(
                    QStringLiteral("INSERT INTO duzozedoopera (drugname, price, diskout, quant, "
                                   "mohafaza, markaz, storeid, storename) VALUES (?, ?, ?, ?, ?, "
                                   "?, ?, ?)"),
                    {kDrugs.at(d), 40 + d, 5 + desk % 17, kStock, m.governorate, m.district,
                     m.number, m.name}));
        }
    }
    const ServerSetupReport report =
        SetUpEnforcedTestDatabase(settingsAs(owner_, {}, port_), TestGuestPassword());
    QVERIFY2(report.applied, qPrintable(report.lines.join(QLatin1Char('\n'))));

    // Each member's first password, as the operator gives it: a verifier made here.
    const QSqlDatabase superuser = SuperuserConnection(port_, database_);
    for (int desk = 0; desk < kPharmacies + kWarehouses; ++desk) {
        const QString number = NumberOf(desk);
        const auto verifier = ScramVerifier(superuser, MemberRole(number), PasswordOf(number));
        QVERIFY(verifier);
        superuserValue(
            QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'").arg(MemberRole(number), *verifier));
    }
}

void ManyDesks::cleanupTestCase() {
    if (port_ == 0)
        return;
    DropOwnedDatabase(port_, database_);
    DropMemberRoles(port_, kPrefix);
}

void ManyDesks::desksThroughPgBouncer() {
    constexpr int desks = kPharmacies + kWarehouses;
    std::vector<DeskReport> reports(desks);
    std::latch loggedIn(desks);
    std::vector<std::thread> threads;
    for (int desk = 0; desk < desks; ++desk) {
        threads.emplace_back([&, desk] {
            DeskReport& report = reports[static_cast<std::size_t>(desk)];
            const ActingMember me = MemberOf(desk);
            ConnectionSettings settings =
                settingsAs(MemberRole(me.number), PasswordOf(me.number), pgbouncerPort_);
            settings.transactionPooling = true;
            Gateway gateway(settings, QStringLiteral("desk_%1").arg(desk));
            gateway.setErrorSink(
                [&report](const QString& error) { report.problems.append(error); });
            const bool open = gateway.open();
            if (open && !gateway.serverEnforced())
                report.problems.append(QStringLiteral("the desk did not see the server's rules"));
            // Every desk is logged in before any works, so that they all work at once.
            loggedIn.arrive_and_wait();
            if (!open)
                return;
            if (me.type == 1)
                RunPharmacy(gateway, me, desk, report);
            else
                RunWarehouse(gateway, me, report);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    int placed = 0;
    int shortStock = 0;
    for (int desk = 0; desk < desks; ++desk) {
        const DeskReport& report = reports[static_cast<std::size_t>(desk)];
        if (!report.problems.isEmpty())
            QFAIL(qPrintable(QStringLiteral("desk %1: %2")
                                 .arg(NumberOf(desk), report.problems.join(QStringLiteral("; ")))));
        placed += report.placed;
        shortStock += report.shortStock;
    }
    // The pharmacies asked for far more than the warehouses hold: some orders were refused
    // whatever the order in which they arrived.
    QVERIFY(placed > 0);
    QVERIFY(shortStock > 0);

    QCOMPARE(superuserValue(QStringLiteral(
                 "SELECT count(*) FROM duzozedoopera o WHERE o.quant < (SELECT sum(b.quant) FROM "
                 "duzozedobuy b WHERE b.storeidm = o.storeid AND b.drugname = o.drugname)")),
             QStringLiteral("0"));

    // The lines on the server are exactly the baskets the desks were told of.
    QStringList expected;
    for (int desk = 0; desk < kPharmacies; ++desk) {
        for (const auto& [offer, quantity] : reports[static_cast<std::size_t>(desk)].basket)
            expected.append(QStringLiteral("%1|%2|%3|%4")
                                .arg(NumberOf(desk), offer.first, offer.second)
                                .arg(quantity));
    }
    expected.sort();
    const QString lines = superuserValue(QStringLiteral(
        "SELECT string_agg(storeid || '|' || storegomla || '|' || drugname || '|' || "
        "quant, ',') FROM duzozedobuy"));
    QStringList onServer = lines.split(QLatin1Char(','), Qt::SkipEmptyParts);
    onServer.sort();
    QCOMPARE(onServer, expected);
}

QTEST_GUILESS_MAIN(ManyDesks)
#include "test_many_desks.moc"
