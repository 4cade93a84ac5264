#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/FieldKind.h"
#include "platform/values/Params.h"

// libpq's handles, declared as libpq declares them, so that code using the database layer needs
// no libpq header.
struct pg_conn;
struct pg_result;
using PGconn = pg_conn;
using PGresult = pg_result;

namespace platform::db {

class Query;

// A notification of the server (NOTIFY), as a listening connection received it.
struct Notification {
    std::string channel;
    std::string payload;
};

// Owns a result: PQclear always runs.
struct PgResultDeleter {
    void operator()(PGresult* r) const;
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// A database connection known under an alias. It either logs in by itself from its parameter list
// (and then runs its after-connect handler) or works through a connection the host attached, which
// it never closes. A lost connection raises an error whose connectionLost() is true and leaves the
// datasets open with their cached updates; a connection of its own logs in again on the next use,
// the host's is the host's to restore. A login of its own is refused when a pooler between it and
// the server lends its server session to other clients (see checkSessionKept).
class Database {
  public:
    explicit Database(std::string aliasName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Alias names are not case-sensitive: "Data_Base" and "data_base" name one connection.
    static Database& byAlias(std::string_view aliasName);
    const std::string& aliasName() const { return aliasName_; }
    // Another name this connection is found under, for as long as the connection exists.
    void addAlias(std::string_view aliasName);
    void removeAlias(std::string_view aliasName);  // only a name added to this connection

    // Parameter list: name=value lines. SERVER NAME (a libpq service name or connection string),
    // USER NAME and PASSWORD are used to log in; the other keys are kept for whoever reads them.
    const std::vector<std::string>& params() const { return params_; }
    std::string paramsText() const;
    void setParams(std::string_view text);  // refused while connected
    std::string paramValue(std::string_view name) const;

    std::function<void(Database&)> beforeConnect;  // may set the parameters of the coming login
    std::function<void(Database&)> afterConnect;

    // A session that only reads: each login of its own makes it read-only, so that nothing run on it
    // writes, and a statement outside a transaction that lost the connection runs once more on a new
    // login (it cannot have had effects). For the read connection of a standby.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }

    bool connected() const { return conn_ != nullptr; }
    void open();   // logs in by itself; nothing when already connected
    void close();  // closes every dataset, then the own connection or detaches the host's
    void attach(PGconn* hostConnection);  // does not run afterConnect
    void detach();                        // never closes the host's connection
    PGconn* handle() const { return conn_; }

    // The parameters of a login to another server as this connection's user, with the password it
    // logged in with, if any (libpq's password file serves otherwise). Raised when not connected.
    std::string loginParamsFor(std::string_view serverName) const;

    // Raises a DatabaseError when the connection goes through a pooler that hands its server
    // session to other clients between transactions (transaction or statement pooling): session
    // settings and the session's own rows would reach them. A direct connection costs one statement.
    void checkSessionKept();

    // A transaction is open when the server says so, whoever began it.
    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();
    // Writes the cached updates of the queries in one transaction, commits and clears their caches;
    // on failure rolls back and leaves every cache pending.
    void applyUpdates(const std::vector<Query*>& queries);

    // Notifications. listen() asks the server for a channel's notifications now (logging in when needed)
    // and after every later login or attach; false when the server refuses (a standby, a pooler that
    // lends sessions): the connection then works as before, without them. takeNotifications() returns
    // what arrived, those the module's own statements brought along included, without waiting.
    bool listen(std::string_view channel);
    std::vector<Notification> takeNotifications();
    // The connection's socket, -1 when not connected. connectionChanged runs when it may have changed
    // (a login, an attach, a detach, a lost connection), notificationsWaiting when a statement's answer
    // brought notifications that nobody has taken yet: a watcher of the socket hears of both.
    int socket() const;
    // Whether libpq has seen the connection go (its next statement then says so).
    bool connectionBroken() const;
    std::function<void()> connectionChanged;
    std::function<void()> notificationsWaiting;

    void closeDatasets();
    int datasetCount() const { return static_cast<int>(datasets_.size()); }

    // Translates one Oracle statement, binds its parameters typed and runs it. Inside a transaction
    // a failing statement is rolled back alone, as on Oracle.
    PgResult execute(std::string_view oracleSql, const ParamList& params);
    std::vector<FieldKind> fieldKinds(const PGresult* result);

  private:
    friend class Query;
    void registerDataset(Query* q);
    void unregisterDataset(Query* q);
    void ensureConnected();
    void runCommand(const char* sql);
    void forgetConnection();
    void listenAgain();
    void keepNotifications();
    [[noreturn]] void raiseFailure(const PGresult* result);

    PgResult send(const std::string& sql, const std::vector<unsigned>& types,
                  const std::vector<std::optional<std::string>>& texts, const std::vector<int>& formats);

    std::string aliasName_;
    std::vector<std::string> params_;
    PGconn* conn_ = nullptr;
    bool ownsConnection_ = false;
    bool readOnly_ = false;
    std::vector<Query*> datasets_;
    std::vector<std::string> channels_;
    std::vector<Notification> notifications_;
    std::map<unsigned long long, FieldKind> textColumnKinds_;  // (table oid << 16 | column) -> string or memo
    std::map<unsigned, FieldKind> typeKinds_;                  // kinds of types outside the type table
};

}  // namespace platform::db
