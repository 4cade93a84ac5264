/*
 * Runs Oracle-style SQL on a PostgreSQL session through libpq. A statement is translated, its
 * parameters become wire texts, and it is sent under a savepoint when a transaction is active; a
 * failure comes out as DatabaseError. The session is either opened here or lent by a host, and
 * ownsConnection_ decides whether this class may finish it. Losing an own session drops only the
 * handle, so the next statement logs in again and the remembered channels are listened to once
 * more. Result columns are mapped to field kinds with the help of catalog lookups cached for the
 * session.
 */
#include "platform/db/Database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/db/Query.h"
#include "platform/db/ServerTypes.h"
#include "platform/db/SqlLines.h"
#include "platform/db/Transaction.h"
#include "platform/oracle/OracleTranslation.h"
#include "platform/text/Text.h"
#include "platform/values/Errors.h"

namespace platform::db {
namespace {

// Keys are lower-case aliases and several may lead to one Database. The pointers own nothing, so a
// Database has to take its entries out before it dies. A static inside a function is built on
// first use, which lets Database objects with static lifetime register whatever the order of
// initialization.
std::map<std::string, Database*>& aliasRegistry() {
    static std::map<std::string, Database*> registry;
    return registry;
}

// The server's own words: the primary message and, when there is one, its detail.
std::string serverMessage(const PGresult* r, const PGconn* conn) {
    // There may be no result at all, or one made by libpq itself without the server's fields; the
    // connection's own error text then serves, trimmed of its closing line break.
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!primary)
        return std::string(trimmed(PQerrorMessage(conn)));
    std::string message = primary;
    if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
        message += "\n" + std::string(detail);
    return message;
}

// Empty when the error did not come from the server, which raiseFailure() takes as a hint that the
// connection may be gone.
std::string sqlState(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

// The value of a parameter as the server reads it; nullopt is NULL, and so is an empty text.
std::optional<std::string> wireText(const Param& p) {
    const Variant& v = p.value();
    if (v.isNull())
        return std::nullopt;
    switch (p.type()) {
        case ParamType::Float:
            return formatFloat(v.toDouble());
        case ParamType::Integer:
        case ParamType::LargeInt:
            return std::to_string(v.toInt64());
        case ParamType::Date:
        case ParamType::DateTime:
            return v.toDateTime().isoText();
        case ParamType::Boolean:
            return v.toBool() ? "t" : "f";
        // Raw bytes, zero bytes included: execute() marks this parameter as binary and send()
        // passes its length.
        case ParamType::Blob:
            return v.toBytes().data;
        case ParamType::Unknown:
        case ParamType::String:
        case ParamType::Memo:
            break;
    }
    std::string s = v.toString();
    if (s.empty())
        return std::nullopt;
    return s;
}

}  // namespace

void PgResultDeleter::operator()(PGresult* r) const {
    PQclear(r);
}

// There is no default case, so a compiler can warn when a new kind lacks a name; "?" is left for a
// value outside the enumeration.
const char* fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::String:
            return "String";
        case FieldKind::Memo:
            return "Memo";
        case FieldKind::Float:
            return "Float";
        case FieldKind::Integer:
            return "Integer";
        case FieldKind::SmallInt:
            return "SmallInt";
        case FieldKind::LargeInt:
            return "LargeInt";
        case FieldKind::Boolean:
            return "Boolean";
        case FieldKind::DateTime:
            return "DateTime";
        case FieldKind::Blob:
            return "Blob";
    }
    return "?";
}

// Names are compared without regard to case, so "Main" and "MAIN" clash. The check comes before
// the insertion, so a refused object leaves the first owner's entry untouched.
Database::Database(std::string aliasName) : aliasName_(std::move(aliasName)) {
    const std::string key = lowerCase(aliasName_);
    if (aliasRegistry().contains(key))
        throw DatabaseError("Duplicate database alias: " + aliasName_);
    aliasRegistry()[key] = this;
}

// Closing comes first and still calls connectionChanged, so what that callback uses must outlive
// this object. Then every alias of this object goes, those from addAlias() included.
Database::~Database() {
    close();
    std::erase_if(aliasRegistry(), [this](const auto& entry) { return entry.second == this; });
}

void Database::addAlias(std::string_view aliasName) {
    const std::string key = lowerCase(aliasName);
    if (aliasRegistry().contains(key))
        throw DatabaseError("Duplicate database alias: " + std::string(aliasName));
    aliasRegistry()[key] = this;
}

// An alias that is unknown or belongs to another Database is left alone without an error; only the
// connection's own name is refused.
void Database::removeAlias(std::string_view aliasName) {
    const std::string key = lowerCase(aliasName);
    if (key == lowerCase(aliasName_))
        throw DatabaseError("The alias " + aliasName_ + " is the connection's own name");
    auto it = aliasRegistry().find(key);
    if (it != aliasRegistry().end() && it->second == this)
        aliasRegistry().erase(it);
}

Database& Database::byAlias(std::string_view aliasName) {
    auto it = aliasRegistry().find(lowerCase(aliasName));
    if (it == aliasRegistry().end())
        throw DatabaseError("Unknown database alias: " + std::string(aliasName));
    return *it->second;
}

std::string Database::paramsText() const {
    std::string text;
    for (const std::string& line : params_)
        text += line + "\n";
    return text;
}

// Takes one NAME=value per line and drops empty lines. The parameters are read only while
// connecting, so a change on a live connection would have no effect and is refused.
void Database::setParams(std::string_view text) {
    if (connected())
        throw DatabaseError("Cannot change the parameters of a connected database");
    params_.clear();
    for (std::string& line : splitLines(text))
        if (!line.empty())
            params_.push_back(std::move(line));
}

// The first matching line wins, and its value is all that follows the first '='. So "SERVER
// NAME=host=db1 port=5433" gives "host=db1 port=5433". A missing name and an empty value both come
// back as empty text.
std::string Database::paramValue(std::string_view name) const {
    for (const std::string& line : params_) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && equalsIgnoreCase(std::string_view(line).substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return {};
}

void Database::open() {
    if (connected())
        return;
    if (beforeConnect)
        beforeConnect(*this);
    // Read after beforeConnect has run, so that the callback can still supply or change the
    // parameters.
    const std::string server = paramValue("SERVER NAME");
    const std::string user = paramValue("USER NAME");
    const std::string password = paramValue("PASSWORD");
    // These hold bare pointers into server, user and password, which therefore must stay alive and
    // unchanged until the connect call returns.
    std::vector<const char*> keys, values;
    // A service name or a whole connection string; libpq expands the latter.
    const std::string dbname = server.find('=') != std::string::npos ? server : std::string();
    // A name such as "erp" is looked up as a service, while "host=db1 dbname=erp" contains '=' and
    // goes in as dbname. What is left out falls to libpq's own defaults.
    if (!server.empty()) {
        keys.push_back(dbname.empty() ? "service" : "dbname");
        values.push_back(server.c_str());
    }
    // Comes after dbname in the list: libpq lets a later keyword override the same one inside an
    // expanded connection string. The password below works alike.
    if (!user.empty()) {
        keys.push_back("user");
        values.push_back(user.c_str());
    }
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back("application_name");
    values.push_back("kravo_integracao");
    // libpq finds the end of both lists by this null.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish frees the connection that holds the text. A failed attempt has to
        // be finished too.
        const std::string message = std::string(trimmed(PQerrorMessage(conn)));
        PQfinish(conn);
        throw DatabaseError("Cannot connect to database '" + aliasName_ + "': " + message);
    }
    PQsetClientEncoding(conn, "UTF8");
    // Set before the session is checked, because runCommand() works on conn_.
    conn_ = conn;
    ownsConnection_ = true;
    try {
        checkSessionKept();
        if (readOnly_)
            runCommand("SET default_transaction_read_only = on");
    } catch (...) {
        // When raiseFailure() has already closed a lost connection, conn_ is null here, which
        // PQfinish accepts.
        PQfinish(conn_);
        forgetConnection();
        throw;
    }
    if (afterConnect)
        afterConnect(*this);
    listenAgain();
}

// The login is read from the live connection and not from params_, so it also works for an
// attached session that never had parameters. The result has the line format that setParams()
// takes.
std::string Database::loginParamsFor(std::string_view serverName) const {
    if (!conn_)
        throw DatabaseError("Database '" + aliasName_ + "' is not connected");
    std::string params = "SERVER NAME=" + std::string(serverName) + "\nUSER NAME=" + PQuser(conn_) + "\n";
    if (const char* password = PQpass(conn_); password && *password)
        params += "PASSWORD=" + std::string(password) + "\n";
    return params;
}

// The datasets are closed while the session is still there. A host's connection is only forgotten,
// not finished.
void Database::close() {
    closeDatasets();
    if (ownsConnection_ && conn_)
        PQfinish(conn_);
    forgetConnection();
}

// The host keeps ownership and must keep the handle alive until detach() or close(). Its session
// is taken as it stands: the callbacks and settings of open() are not applied, but the remembered
// channels are listened to.
void Database::attach(PGconn* hostConnection) {
    if (!hostConnection)
        throw DatabaseError("No connection handle to attach");
    if (connected())
        throw DatabaseError("Database '" + aliasName_ + "' is already connected");
    conn_ = hostConnection;
    ownsConnection_ = false;
    listenAgain();
}

namespace {

// Quoting keeps the channel's case, which the server would otherwise fold to lower case. An inner
// quote is doubled: a"b gives LISTEN "a""b". detach() puts "UN" in front to get the opposite
// statement.
std::string listenStatement(std::string_view channel) {
    std::string quoted;
    for (const char c : channel)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "LISTEN \"" + quoted + "\"";
}

}  // namespace

void Database::detach() {
    if (ownsConnection_)
        throw DatabaseError("Database '" + aliasName_ + "' holds no attached connection");
    closeDatasets();
    // The host's connection stays the host's: notifications nobody reads would pile up in it.
    for (const std::string& channel : channels_) {
        // A refusal ends the loop but not the detaching. The channels stay in channels_, so the
        // next session listens to them again.
        try {
            execute("UN" + listenStatement(channel), {});
        } catch (const DatabaseError&) {
            break;
        }
    }
    forgetConnection();
}

// Does not finish the handle; a caller that owns it does so first. The cached kinds are keyed by
// object ids, which mean something else in another database, so they must not outlive the session.
void Database::forgetConnection() {
    conn_ = nullptr;
    ownsConnection_ = false;
    textColumnKinds_.clear();
    typeKinds_.clear();
    if (connectionChanged)
        connectionChanged();
}

// Returns false when the server refuses, and throws when the connection is lost. The channel is
// remembered before the statement runs, so either way the next session asks for it again. It is
// added after ensureConnected(), or a fresh login would already listen to it in listenAgain().
bool Database::listen(std::string_view channel) {
    ensureConnected();
    if (std::find(channels_.begin(), channels_.end(), channel) == channels_.end())
        channels_.emplace_back(channel);
    try {
        execute(listenStatement(channel), {});
        return true;
    } catch (const DatabaseError& e) {
        if (e.connectionLost())
            throw;
        return false;
    }
}

// A new session listens to nothing: the channels are asked for again. A refusal leaves the
// connection as it would be without them.
void Database::listenAgain() {
    for (const std::string& channel : channels_) {
        // The first error ends the loop: after a lost connection, another execute() would try to
        // log in again from within this call.
        try {
            execute(listenStatement(channel), {});
        } catch (const DatabaseError&) {
            break;
        }
    }
    // Called even without channels, since a new session also means a new socket().
    if (connectionChanged)
        connectionChanged();
}

// Empties libpq's list without reading the socket. PQnotifies hands over ownership of each entry,
// hence the PQfreemem.
void Database::keepNotifications() {
    while (PGnotify* n = PQnotifies(conn_)) {
        notifications_.push_back({n->relname, n->extra});
        PQfreemem(n);
    }
}

std::vector<Notification> Database::takeNotifications() {
    // A connection that went shows when its next statement runs; nothing arrives on it meanwhile.
    if (conn_ && PQconsumeInput(conn_))
        keepNotifications();
    // Leaves an empty list behind, so each notification is handed out once. Those kept earlier are
    // returned even when the connection has failed.
    return std::exchange(notifications_, {});
}

// The descriptor to wait on, or -1 without a connection. It holds for one session only;
// connectionChanged tells when to ask again.
int Database::socket() const {
    return conn_ ? PQsocket(conn_) : -1;
}

bool Database::connectionBroken() const {
    return conn_ && PQstatus(conn_) == CONNECTION_BAD;
}

void Database::ensureConnected() {
    if (!connected())
        open();
}

// Does not return normally. On a live connection the error is passed on with the server's
// SQLSTATE. On a lost one the state is kConnectionFailure, and what happens to the handle depends
// on its owner: an own one is finished and forgotten, so that ensureConnected() can log in anew,
// while a host's one stays in place.
void Database::raiseFailure(const PGresult* result) {
    // A server that went away while the statement was sent shows only when libpq reads again.
    const bool gone =
        PQstatus(conn_) == CONNECTION_BAD ||
        (sqlState(result).empty() && (!PQconsumeInput(conn_) || PQstatus(conn_) == CONNECTION_BAD));
    if (!gone)
        throw DatabaseError(serverMessage(result, conn_), sqlState(result));
    // Taken before PQfinish, because the text may live in the connection.
    const std::string message = serverMessage(result, conn_);
    if (!ownsConnection_)
        throw DatabaseError("Lost the connection to database '" + aliasName_ +
                                "', the host's connection, which only the host can restore: " + message,
                            kConnectionFailure);
    // Only the dead handle goes: the datasets keep their rows and pending changes.
    PQfinish(conn_);
    forgetConnection();
    throw DatabaseError("Lost the connection to database '" + aliasName_ + "': " + message,
                        kConnectionFailure);
}

// Asks libpq's local record, without a trip to the server. A transaction that has failed still
// counts, as it has to be rolled back before anything else can run.
bool Database::inTransaction() const {
    if (!conn_)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

// Needs a connection, which it does not open itself. PQexec accepts several statements split by
// semicolons, unlike the PQexecParams of send(), and send() relies on that for its two-step
// rollback.
void Database::runCommand(const char* sql) {
    PgResult r(PQexec(conn_, sql));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        raiseFailure(r.get());
}

void Database::startTransaction() {
    ensureConnected();
    if (inTransaction())
        throw DatabaseError("A transaction is already active");
    runCommand("BEGIN");
}

void Database::commit() {
    if (!inTransaction())
        throw DatabaseError("No transaction is active");
    runCommand("COMMIT");
}

void Database::rollback() {
    if (!inTransaction())
        throw DatabaseError("No transaction is active");
    runCommand("ROLLBACK");
}

// Sends the changes of all the queries in one transaction. The queries drop their pending changes
// in a second loop, after the COMMIT has succeeded; an error before that skips the loop, so no
// query takes its changes as stored while the server has undone them.
void Database::applyUpdates(const std::vector<Query*>& queries) {
    Transaction transaction(*this);
    for (Query* q : queries)
        q->applyUpdates();
    transaction.commit();
    for (Query* q : queries)
        q->commitUpdates();
}

void Database::closeDatasets() {
    // Closing unregisters, so work on a copy.
    const std::vector<Query*> open = datasets_;
    for (Query* q : open)
        q->close();
}

// Registering twice has no effect. The list holds bare pointers, so a query must unregister before
// it is destroyed.
void Database::registerDataset(Query* q) {
    if (std::ranges::find(datasets_, q) == datasets_.end())
        datasets_.push_back(q);
}

void Database::unregisterDataset(Query* q) {
    std::erase(datasets_, q);
}

// Builds three lists with one entry per placeholder: type, text and format. They must stay in step
// with the order of the slots. A parameter nobody has set is an error, whereas one set to null
// travels as NULL.
PgResult Database::execute(std::string_view oracleSql, const ParamList& params) {
    const PgStatement statement = translateOracle(oracleSql, params);

    std::vector<unsigned> types;
    std::vector<std::optional<std::string>> texts;
    std::vector<int> formats;
    for (const BindSlot& slot : statement.slots) {
        if (slot.fixedText) {
            types.push_back(kTextOid);
            texts.push_back(slot.fixedText);
            formats.push_back(0);
            continue;
        }
        const Param* p = params.find(slot.param);
        if (!p || !p->bound())
            throw DatabaseError("Parameter '" + slot.param + "' has no value");
        types.push_back(serverTypeOf(p->type()));
        texts.push_back(wireText(*p));
        // 1 tells libpq that the value is binary, 0 that it is text.
        formats.push_back(p->type() == ParamType::Blob ? 1 : 0);
    }
    // Noted before sending, because a lost connection takes its transaction along and
    // inTransaction() would then say false. Within a transaction there is no second try: a new
    // session would run the statement outside it.
    const bool inTransactionBefore = inTransaction();
    try {
        return send(statement.sql, types, texts, formats);
    } catch (const DatabaseError& e) {
        // A read-only session's statement had no effects: it runs once more on a new login.
        if (!e.connectionLost() || !readOnly_ || inTransactionBefore || connected())
            throw;
    }
    return send(statement.sql, types, texts, formats);
}

// Runs one statement on the current session, logging in first if needed, which is what gives the
// second try in execute() its new connection. The value pointers lead into texts, so that list
// must not change before the call returns.
PgResult Database::send(const std::string& sql, const std::vector<unsigned>& types,
                        const std::vector<std::optional<std::string>>& texts,
                        const std::vector<int>& formats) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& t : texts) {
        // A null pointer is how libpq is told NULL; an empty text would be a value. The lengths
        // count for binary parameters only, as text ones end at their zero byte.
        values.push_back(t ? t->data() : nullptr);
        lengths.push_back(t ? static_cast<int>(t->size()) : 0);
    }
    ensureConnected();
    // In PostgreSQL one failed statement blocks the whole transaction. The savepoint limits the
    // damage to the statement itself, so the caller can handle the error and go on with the
    // transaction.
    const bool guarded = inTransaction();
    if (guarded)
        runCommand("SAVEPOINT kravo_statement");
    PgResult result(PQexecParams(conn_, sql.c_str(), static_cast<int>(types.size()),
                                 reinterpret_cast<const Oid*>(types.data()), values.data(), lengths.data(),
                                 formats.data(), 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        // A lost connection does not report this status, so it falls through to raiseFailure().
        // The message and state are copied first, because the next command replaces the
        // connection's error text.
        if (guarded && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            const std::string message = serverMessage(result.get(), conn_);
            const std::string state = sqlState(result.get());
            // Rolling back to a savepoint leaves it in place, so it is released as well.
            runCommand("ROLLBACK TO SAVEPOINT kravo_statement; RELEASE SAVEPOINT kravo_statement");
            throw DatabaseError(message, state);
        }
        raiseFailure(result.get());
    }
    // The statement may itself have ended the transaction, a COMMIT for instance. The savepoint
    // went with it, and releasing it would fail.
    if (guarded && PQtransactionStatus(conn_) == PQTRANS_INTRANS)
        runCommand("RELEASE SAVEPOINT kravo_statement");
    // Notifications read along with the answer are in libpq's list, not on the socket any more.
    const std::size_t waiting = notifications_.size();
    keepNotifications();
    // A caller waiting on the socket would not wake for these, so the callback announces them, and
    // only when this statement brought new ones.
    if (notifications_.size() > waiting && notificationsWaiting)
        notificationsWaiting();
    return result;
}

// Works in two passes. The first collects the text columns and types not met before in this
// session, and at most two catalog queries fill the caches for them; the second reads each
// column's kind. Results whose columns are all known need no query.
std::vector<FieldKind> Database::fieldKinds(const PGresult* result) {
    const int n = PQnfields(result);
    // Packs table and column number into one key: table 16385, column 3 gives 16385 * 65536 + 3 =
    // 1073807363. Column numbers fit in the low 16 bits.
    auto columnKey = [&](int i) {
        return (static_cast<unsigned long long>(PQftable(result, i)) << 16) |
               static_cast<unsigned>(PQftablecol(result, i));
    };
    std::set<unsigned> unknownTypes;
    std::set<unsigned> textTables;
    for (int i = 0; i < n; ++i) {
        const unsigned oid = PQftype(result, i);
        // A computed text column belongs to no table, which libpq reports as 0, so there is no
        // declaration to look up.
        if (oid == kTextOid && PQftable(result, i) != 0 && !textColumnKinds_.contains(columnKey(i)))
            textTables.insert(PQftable(result, i));
        if (!fieldKindOf(oid) && !typeKinds_.contains(oid))
            unknownTypes.insert(oid);
    }
    // Writes an array literal such as {16385,16390}. A size above 1 means an id already follows
    // the brace, so a comma is due.
    auto oidArray = [](const std::set<unsigned>& oids) {
        std::string text = "{";
        for (unsigned oid : oids)
            text += (text.size() > 1 ? "," : "") + std::to_string(oid);
        return text + "}";
    };
    // Goes straight to libpq because these queries are already in PostgreSQL's SQL and need no
    // translation. The type list is null, as the cast in the query tells the server what $1 is.
    auto catalog = [&](const char* sql, const std::string& arg) {
        const char* values[] = {arg.c_str()};
        PgResult r(PQexecParams(conn_, sql, 1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            raiseFailure(r.get());
        return r;
    };
    if (!textTables.empty()) {
        // A text column of a table is a memo when declared with the CLOB domain, else a string.
        PgResult r = catalog(
            "SELECT a.attrelid, a.attnum, t.typname FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
            " WHERE a.attrelid = ANY($1::oid[]) AND a.attnum > 0",
            oidArray(textTables));
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            // Must be packed exactly as in columnKey(), or the second pass would not find the
            // entry. All columns of the table are stored, so a later query on its other columns
            // needs no lookup.
            const unsigned long long key = (std::stoull(PQgetvalue(r.get(), row, 0)) << 16) |
                                           static_cast<unsigned>(std::stoul(PQgetvalue(r.get(), row, 1)));
            textColumnKinds_[key] = textColumnKind(PQgetvalue(r.get(), row, 2));
        }
    }
    if (!unknownTypes.empty()) {
        // For a domain the category of its base type counts. Other types have no base type, so the
        // outer join yields null and coalesce takes their own category.
        PgResult r = catalog(
            "SELECT t.oid, coalesce(b.typcategory, t.typcategory) FROM pg_type t"
            " LEFT JOIN pg_type b ON b.oid = t.typbasetype WHERE t.oid = ANY($1::oid[])",
            oidArray(unknownTypes));
        for (int row = 0; row < PQntuples(r.get()); ++row)
            typeKinds_[static_cast<unsigned>(std::stoul(PQgetvalue(r.get(), row, 0)))] =
                fieldKindOfCategory(PQgetvalue(r.get(), row, 1)[0]);
    }

    std::vector<FieldKind> kinds;
    kinds.reserve(n);
    for (int i = 0; i < n; ++i) {
        const unsigned oid = PQftype(result, i);
        if (oid == kTextOid && PQftable(result, i) != 0) {
            auto column = textColumnKinds_.find(columnKey(i));
            // A column for which the catalog gave no row is treated as a string.
            kinds.push_back(column != textColumnKinds_.end() ? column->second : FieldKind::String);
        } else {
            const std::optional<FieldKind> kind = fieldKindOf(oid);
            // at() relies on the first pass having looked up each type that fieldKindOf() does not
            // know; the two conditions have to stay in step.
            kinds.push_back(kind ? *kind : typeKinds_.at(oid));
        }
    }
    return kinds;
}

}  // namespace platform::db
