#pragma once

#include "data/acting_member.h"

#include <QObject>
#include <QSqlDriver>
#include <QString>
#include <QTimer>
#include <optional>

// Tells when the order lines addressed to a warehouse may have changed (a new order, a
// preparation, a deleted basket line), so that its screens can show them without being
// asked. A PostgreSQL server announces the changes itself on the warehouse's channel;
// elsewhere, or where the server lacks the announcements, the watch compares a cheap
// fingerprint of the warehouse's lines every few seconds. It watches through the
// program-wide connection, as the screens read through it, and follows it when it is
// reopened or replaced; it never opens it itself.
class OrderWatch : public QObject {
    Q_OBJECT
public:
    enum class Way { Notification, Polling };
    Q_ENUM(Way)

    // A change shows within this interval when polling.
    static constexpr int kPollMilliseconds = 5000;

    explicit OrderWatch(ActingMember warehouse, QObject* parent = nullptr);

    const ActingMember& warehouse() const { return warehouse_; }
    // How the watch learns of changes once the connection is open.
    Way way() const { return way_; }

signals:
    // The warehouse's lines may have changed; how the watch learned it.
    void changed(OrderWatch::Way how);

private:
    void check();
    // Whether the server's announcements reach this watch, subscribing where needed.
    bool listen();
    std::optional<QString> channel();
    void onNotification(const QString& name, QSqlDriver::NotificationSource source,
                        const QVariant& payload);
    std::optional<QString> fingerprint();

    ActingMember warehouse_;
    Way way_ = Way::Polling;
    QString channel_;
    QString lastFingerprint_;
    QTimer timer_;
};
