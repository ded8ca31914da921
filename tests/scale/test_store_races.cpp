#include "data/gateway.h"
#include "offers/offer_store.h"
#include "offers/price_list_upload.h"
#include "purchasing/order_placement.h"
#include "session/current_account.h"
#include "support/database_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <optional>
#include <thread>

namespace {

// Only for a client that hangs: the waits below end on what they wait for, however
// slowly a loaded machine gets there.
constexpr int kHangMs = 120000;

// Whether a session of this database waits for a lock; nullopt when the query failed.
std::optional<bool> SomeoneWaitsForALock(Transaction& tx) {
    auto waiting = tx.select(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                            "current_database() AND wait_event_type = 'Lock'"));
    if (!waiting || !waiting->next())
        return std::nullopt;
    return waiting->value(0).toInt() > 0;
}

const QString kDrug = QStringLiteral("اوجمنتين 1 جم اقراص");

// Another client's transaction, on its own connection and thread: its work runs, then
// it stays open until a session of this database waits for one of its locks (the
// statement under test, queued behind it), and then commits. The superuser watches for
// the wait: a member's login sees nothing of other members' sessions.
class HeldTransaction {
public:
    HeldTransaction(TestDatabase& db, const ActingMember& member,
                    std::function<bool(Transaction&)> work)
        : thread_(
              [this, login = db.loginOf(member), watcher = db.settings(), work = std::move(work)] {
                  Gateway other(login, QStringLiteral("other"));
                  other.setErrorSink([this](const QString& error) { errors_.append(error); });
                  Gateway watch(watcher, QStringLiteral("watcher"));
                  watch.setErrorSink([this](const QString& error) { errors_.append(error); });
                  outcome_ = other.transaction([&](Transaction& tx) {
                      if (!work(tx))
                          return false;
                      ready_ = true;
                      const QDeadlineTimer deadline(kHangMs);
                      while (!deadline.hasExpired()) {
                          std::optional<bool> waiting;
                          watch.transaction([&](Transaction& watching) {
                              waiting = SomeoneWaitsForALock(watching);
                              return true;
                          });
                          if (!waiting)
                              return false;
                          if (*waiting)
                              return true;
                          QThread::msleep(20);
                      }
                      return false;
                  });
                  ready_ = true;
              }) {
        while (!ready_)
            QThread::msleep(5);
    }
    // Waits for the commit; true when the transaction held and committed.
    bool committed() {
        thread_.join();
        return outcome_ == Gateway::Outcome::Committed && errors_.isEmpty();
    }

private:
    std::atomic<bool> ready_ = false;
    Gateway::Outcome outcome_ = Gateway::Outcome::Failed;
    QStringList errors_;
    std::thread thread_;
};

// The rows of the PostgreSQL backends: with a shared login and server-enforced.
void AddPostgresRows() {
    QTest::addColumn<QString>("backend");
    QTest::newRow("postgres") << QStringLiteral("postgres");
    QTest::newRow("enforced-postgres") << QStringLiteral("enforced-postgres");
}

const ActingMember kWarehouse{QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
                              QStringLiteral("القاهرة"), QString(), 2};

// The offer of warehouse 2001 with 10 in stock, and a pharmacy's order of it.
void AddOffer(TestDatabase& db) {
    db.exec(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, diskout, quant, storeid) "
                           "VALUES (?, 98, 10, 10, '2001')"),
            {kDrug});
}

OrderOutcome OrderEight(TestDatabase& db) {
    const ActingMember buyer{QStringLiteral("1001"), QStringLiteral("صيدلية النور"),
                             QStringLiteral("القاهرة"), QString(), 1};
    const OrderRequest request{
        QStringLiteral("مخزن الامل"), QStringLiteral("2001"), kDrug, 10, 98, 8};
    return PlaceOrder(db.as(buyer), buyer, request, QDateTime::currentDateTime());
}

// Another desk of warehouse 2001 replacing its offer at the given terms, as publishing does.
bool Republish(Transaction& tx, double price, double discount) {
    return LockWarehouseOffers(tx, QStringLiteral("2001")) &&
           tx.execute(
               QStringLiteral("DELETE FROM duzozedoopera WHERE drugname = ? AND storeid = '2001'"),
               {kDrug}) &&
           tx.execute(QStringLiteral("INSERT INTO duzozedoopera (drugname, price, diskout, quant, "
                                     "storeid) VALUES (?, ?, ?, 10, '2001')"),
                      {kDrug, price, discount});
}

} // namespace

// Two clients meet on the same rows of PostgreSQL, the second one's statement queued
// behind the first one's uncommitted change.
class TestStoreRaces : public QObject {
    Q_OBJECT
private slots:
    // A client opens its connection while another client's write is open: it does not
    // wait for that write to end (nor hold up the writers behind it). The write stays
    // open until the client has its connection, or gives up as soon as the client waits
    // for one of its locks.
    void openingDoesNotWaitForAWrite_data() { AddPostgresRows(); }
    void openingDoesNotWaitForAWrite() {
        RUKNA_TEST_DATABASE(db);
        std::atomic<bool> writing = false;
        std::atomic<bool> opened = false;
        Gateway::Outcome written = Gateway::Outcome::Failed;
        std::thread writer([&] {
            Gateway other(db.settings(), QStringLiteral("writer"));
            written = other.transaction([&](Transaction& tx) {
                if (!tx.execute(QStringLiteral("DELETE FROM duzozedobuy")))
                    return false;
                writing = true;
                const QDeadlineTimer deadline(kHangMs);
                while (!opened && !deadline.hasExpired()) {
                    if (SomeoneWaitsForALock(tx) != std::optional<bool>(false))
                        return false;
                    QThread::msleep(10);
                }
                return opened.load();
            });
            writing = true;
        });
        while (!writing)
            QThread::msleep(5);
        Gateway client(db.loginOf(kWarehouse), QStringLiteral("client"));
        QVERIFY(client.open());
        opened = true;
        writer.join();
        // The write was still open when the client had its connection.
        QCOMPARE(written, Gateway::Outcome::Committed);
    }

    // A warehouse prepares the pharmacy's basket line while the pharmacy orders the drug
    // again: the order replaces the basket line only if it still is one, and the stock
    // check counts the prepared line.
    void orderMeetsAPreparation_data() { AddPostgresRows(); }
    void orderMeetsAPreparation() {
        RUKNA_TEST_DATABASE(db);
        AddOffer(db);
        db.exec(QStringLiteral("INSERT INTO duzozedobuy (drugname, quant, storeid, storeidm, "
                               "oknumber) VALUES (?, 6, '1001', '2001', '0')"),
                {kDrug});
        HeldTransaction preparation(db, kWarehouse, [](Transaction& tx) {
            return tx.execute(QStringLiteral("UPDATE duzozedobuy SET oknumber = '240501120000'"));
        });
        const OrderOutcome outcome = OrderEight(db);
        QVERIFY(preparation.committed());
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));

        // The prepared 6 and a new 8 would be 14 of 10.
        QCOMPARE(outcome, OrderOutcome::ShortStock);
        QCOMPARE(db.column(QStringLiteral("SELECT quant FROM duzozedobuy")),
                 QStringList{QStringLiteral("6")});
    }

    // The warehouse republishes the offer while a pharmacy orders from it: the order
    // waits, then is checked against the new row instead of the one that went away, and
    // is written only when the new row keeps the price and discount the pharmacy saw.
    void orderMeetsARepublish_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("placed");
        for (const char* backend : {"postgres", "enforced-postgres"}) {
            const QString name = QString::fromLatin1(backend);
            QTest::addRow("%s: same terms", backend) << name << 98.0 << 10.0 << true;
            QTest::addRow("%s: new price and discount", backend) << name << 40.0 << 2.0 << false;
        }
    }
    void orderMeetsARepublish() {
        RUKNA_TEST_DATABASE(db);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(bool, placed);
        AddOffer(db);
        HeldTransaction republish(db, kWarehouse,
                                  [&](Transaction& tx) { return Republish(tx, price, discount); });
        const OrderOutcome outcome = OrderEight(db);
        QVERIFY(republish.committed());
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
        QCOMPARE(outcome, placed ? OrderOutcome::Placed : OrderOutcome::TermsChanged);
        QCOMPARE(db.column(QStringLiteral("SELECT quant FROM duzozedobuy")),
                 placed ? QStringList{QStringLiteral("8")} : QStringList{});
    }

    // Two desks of one warehouse replace the same offer at once, by the editor or by a
    // price list: one offer row remains, the later one's.
    void republishMeetsARepublish_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("priceList");
        for (const char* backend : {"postgres", "enforced-postgres"}) {
            const QString name = QString::fromLatin1(backend);
            QTest::addRow("%s: offer editor", backend) << name << false;
            QTest::addRow("%s: price-list block", backend) << name << true;
        }
    }
    void republishMeetsARepublish() {
        QFETCH(bool, priceList);
        RUKNA_TEST_DATABASE(db);
        CurrentAccount.blank();
        CurrentAccount.storeid = QStringLiteral("2001");
        CurrentAccount.storename = QStringLiteral("مخزن الامل");
        CurrentAccount.mohafaza = QStringLiteral("القاهرة");
        db.exec(QStringLiteral("INSERT INTO duzozedomydata (storeid, storename, storetype) VALUES "
                               "('2001', 'مخزن الامل', 2)"));
        AddOffer(db);
        HeldTransaction otherDesk(db, kWarehouse,
                                  [](Transaction& tx) { return Republish(tx, 95, 10); });
        if (priceList)
            QVERIFY(!UploadPriceListBlock(db.as(ActingAccount()), ActingAccount(),
                                          {kDrug + QStringLiteral(";98;12;10")})
                         .failed);
        else
            QCOMPARE(PublishOffer(db.as(ActingAccount()), ActingAccount(), kDrug, 98, 12, 10),
                     PublishOutcome::Published);
        QVERIFY(otherDesk.committed());
        QVERIFY2(db.errors.isEmpty(), qPrintable(db.errors.join(QLatin1Char('\n'))));
        QCOMPARE(db.column(QStringLiteral("SELECT price FROM duzozedoopera")),
                 QStringList{QStringLiteral("98")});
        CurrentAccount.blank();
    }
};

// Without widgets, so that the other client's thread opens its connection freely.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestStoreRaces test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_store_races.moc"
