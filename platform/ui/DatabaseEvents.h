#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/db/Database.h"

class QSocketNotifier;

namespace platform::ui {

// Hands a connection's notifications to their handlers from the GUI thread's event loop: a socket
// notifier on the connection's socket wakes it when the server sends one, and those that a statement's
// answer brought along are handed over once the statement's caller is back in the loop. No timer, no
// thread. Follows the connection across logins and attaches. Where the server refuses to listen, no
// handler is ever called and the windows work as they would without it.
class DatabaseEvents : public QObject {
  public:
    explicit DatabaseEvents(platform::db::Database& database);
    ~DatabaseEvents() override;
    DatabaseEvents(const DatabaseEvents&) = delete;
    DatabaseEvents& operator=(const DatabaseEvents&) = delete;

    using Handler = std::function<void(const std::string& payload)>;
    // Calls the handler with each notification of the channel until the returned subscription goes;
    // subscription->listening() says whether any can arrive.
    class Subscription {
      public:
        ~Subscription();
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        bool listening() const { return listening_; }

      private:
        friend class DatabaseEvents;
        Subscription(DatabaseEvents& events, std::multimap<std::string, Handler>::iterator entry,
                     bool listening)
            : events_(events), entry_(entry), listening_(listening) {}
        DatabaseEvents& events_;
        std::multimap<std::string, Handler>::iterator entry_;
        bool listening_;
    };
    std::unique_ptr<Subscription> subscribe(const std::string& channel, Handler handler);

    // Hands over what has arrived now (the socket notifier and the statements' answers call it).
    void deliver();

  private:
    void watchSocket();

    platform::db::Database& database_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::multimap<std::string, Handler> handlers_;
    bool deliveryQueued_ = false;
};

}  // namespace platform::ui
