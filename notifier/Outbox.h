#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// The database went away or refused the notifier: every call after it waits for a new connect().
class DatabaseUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One delivery of an alert to one recipient, as the outbox holds it.
struct Delivery {
    std::string id;
    std::string channel;      // EMAIL or WEBHOOK
    std::string destination;  // the address or the URL
    std::string key;          // the idempotency key, the same at every attempt
    int attempts = 0;         // made before this one
    std::string alertId;
    std::string alertName;
    std::string secret;  // the webhook's
    std::string firingId;
    std::string firedAt;
    std::optional<std::string> resource;
    std::optional<std::string> job;
    int count = 0;
    std::string subject;
    std::string message;
};

// The outbox in the database, on one connection of the notifier's role that listens on kravo_alerta.
// A delivery is claimed in a transaction that holds its row until it is marked: if the notifier or
// the database goes meanwhile, the row is pending again and the next claim sends it once more.
class Outbox {
  public:
    explicit Outbox(std::string conninfo);

    void connect();
    bool connected() const { return conn_ != nullptr; }
    void disconnect() { conn_.reset(); }
    int socket() const;

    // Writes the alerts the time rules find due (the database's periodic check).
    int checkTimeRules();
    // The oldest delivery due, its row held; nullopt when none is.
    std::optional<Delivery> claim();
    void markDelivered(const Delivery& delivery);
    void markRetry(const Delivery& delivery, std::chrono::seconds wait, const std::string& reason);
    void markFailed(const Delivery& delivery, const std::string& reason);
    // Seconds until the next pending delivery is due; nullopt when none is pending.
    std::optional<double> secondsToNextDue();
    // Reads what arrived on the socket and drops the notifications: they only wake the notifier.
    void consumeNotifications();

  private:
    struct ConnCloser {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    struct ResultCloser {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, ResultCloser>;

    Result run(const char* sql, std::initializer_list<const char*> parameters = {});
    void mark(const char* sql, std::initializer_list<const char*> parameters);

    std::string conninfo_;
    std::unique_ptr<PGconn, ConnCloser> conn_;
};
