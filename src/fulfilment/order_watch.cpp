#include "fulfilment/order_watch.h"

#include "data/dialect.h"
#include "data/gateway.h"
#include "util/log_categories.h"

#include <QSqlQuery>

OrderWatch::OrderWatch(ActingMember warehouse, QObject* parent)
    : QObject(parent), warehouse_(std::move(warehouse)) {
    timer_.setInterval(kPollMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &OrderWatch::check);
    timer_.start();
    check();
}

void OrderWatch::check() {
    if (!HasGateway() || !DbConnection().isOpen())
        return;
    if (listen())
        return; // the server speaks up by itself: nothing to ask it
    const auto print = fingerprint();
    if (!print)
        return;
    const bool first = lastFingerprint_.isNull();
    if (!first && *print != lastFingerprint_)
        emit changed(Way::Polling);
    lastFingerprint_ = *print;
}

std::optional<QString> OrderWatch::channel() {
    Gateway& gateway = DbConnection();
    QSqlQuery query(gateway.database());
    // The trigger that announces the changes: a desk without the right to add it polls.
    if (gateway.run(query,
                    QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = 'order_lines_notify' "
                                   "AND tgrelid = to_regclass('duzozedobuy')"),
                    {}) ||
        !query.next())
        return std::nullopt;
    if (!gateway.serverEnforced())
        return OrderChannel(warehouse_.number);
    // Channels anyone could name would tell every member when a warehouse gets an order:
    // such a server names each warehouse's channel with a secret and tells it only its own.
    QSqlQuery own(gateway.database());
    if (gateway.run(own, QStringLiteral("SELECT rukna.order_channel()"), {}) || !own.next() ||
        own.value(0).isNull())
        return std::nullopt;
    return own.value(0).toString();
}

bool OrderWatch::listen() {
    Gateway& gateway = DbConnection();
    // Only PostgreSQL's driver hears other connections' announcements (SQLite's hears its
    // own), and only on a session of its own: a pooler in transaction mode hands the server
    // session to other desks between transactions, and the subscription with it.
    if (gateway.settings().backend != Backend::Postgres || gateway.settings().transactionPooling)
        return false;
    QSqlDriver* driver = gateway.database().driver();
    if (way_ == Way::Notification && driver->subscribedToNotifications().contains(channel_))
        return true;
    if (way_ == Way::Polling && !lastFingerprint_.isNull())
        return false; // this server has no announcements for us
    const bool resumed = way_ == Way::Notification;
    const auto name = channel();
    if (!name) {
        way_ = Way::Polling;
        return false;
    }
    channel_ = *name;
    // The main window and the orders window may share the subscription: it stays for the
    // connection's life, and the channel carries nothing private.
    if (!driver->subscribedToNotifications().contains(channel_) &&
        !driver->subscribeToNotification(channel_)) {
        qCWarning(lcDb) << "cannot listen for new orders; polling instead";
        way_ = Way::Polling;
        return false;
    }
    connect(driver, &QSqlDriver::notification, this, &OrderWatch::onNotification,
            Qt::UniqueConnection);
    way_ = Way::Notification;
    // A reopened connection may have missed announcements meanwhile.
    if (resumed)
        emit changed(Way::Notification);
    return true;
}

void OrderWatch::onNotification(const QString& name, QSqlDriver::NotificationSource,
                                const QVariant&) {
    if (name == channel_)
        emit changed(Way::Notification);
}

// The count and the latest stamps of the warehouse's lines: a new order raises the count or
// the latest order time, a preparation the latest preparation number, a deletion lowers
// the count. All of it comes from one index.
std::optional<QString> OrderWatch::fingerprint() {
    Gateway& gateway = DbConnection();
    QSqlQuery query(gateway.database());
    if (const auto error = gateway.run(
            query,
            QStringLiteral("SELECT COUNT(*), MAX(dateelong), MAX(oknumber) FROM duzozedobuy "
                           "WHERE storeidm = ?"),
            {warehouse_.number})) {
        qCDebug(lcDb).noquote() << "order poll failed:" << *error;
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString() + QLatin1Char('|') + query.value(1).toString() +
           QLatin1Char('|') + query.value(2).toString();
}
