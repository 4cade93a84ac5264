/*
 * Watches the database connection's socket through Qt's event loop and passes notifications to the
 * handlers subscribed to their channel. Both the socket notifier and the call queued by
 * notificationsWaiting end in deliver(), which takes what the connection has collected.
 * connectionChanged makes watchSocket() follow the connection to its current socket.
 */
#include "platform/ui/DatabaseEvents.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <vector>

namespace platform::ui {

DatabaseEvents::DatabaseEvents(platform::db::Database& database) : database_(database) {
    database_.connectionChanged = [this] { watchSocket(); };
    database_.notificationsWaiting = [this] {
        if (deliveryQueued_)
            return;
        // However often the database reports waiting notifications before the loop runs, one
        // queued deliver() takes them all and clears the flag.
        deliveryQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
    };
    watchSocket();
}

DatabaseEvents::~DatabaseEvents() {
    database_.connectionChanged = nullptr;
    database_.notificationsWaiting = nullptr;
}

DatabaseEvents::Subscription::~Subscription() {
    // Multimap iterators survive changes to other entries, so entry_ still points at this one.
    events_.handlers_.erase(entry_);
}

std::unique_ptr<DatabaseEvents::Subscription> DatabaseEvents::subscribe(const std::string& channel,
                                                                        Handler handler) {
    const bool listening = database_.listen(channel);
    const auto entry = handlers_.emplace(channel, std::move(handler));
    return std::unique_ptr<Subscription>(new Subscription(*this, entry, listening));
}

void DatabaseEvents::watchSocket() {
    const int socket = database_.socket();
    // A notifier that deliver() disabled is replaced even when the new connection got the same
    // descriptor number, say 7 again.
    if (notifier_ && notifier_->socket() == socket && notifier_->isEnabled())
        return;
    notifier_.reset();
    if (socket < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { deliver(); });
}

void DatabaseEvents::deliver() {
    deliveryQueued_ = false;
    const std::vector<platform::db::Notification> arrived = database_.takeNotifications();
    // A connection that went keeps its socket readable: it is watched again once it is back.
    if (notifier_ && database_.connectionBroken())
        notifier_->setEnabled(false);
    for (const platform::db::Notification& n : arrived) {
        const auto [first, last] = handlers_.equal_range(n.channel);
        // Copies are called, so a handler may add or drop subscriptions without invalidating the
        // iterators.
        std::vector<Handler> handlers;
        for (auto it = first; it != last; ++it)
            handlers.push_back(it->second);
        for (const Handler& handler : handlers)
            handler(n.payload);
    }
}

}  // namespace platform::ui
