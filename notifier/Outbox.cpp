/*
 * Keeps the outbox's one libpq connection and runs its SQL. A delivery spans one transaction:
 * claim() opens it and locks the row, the caller sends, and one of the mark methods updates the
 * row and commits. Every statement goes through run(), which tells a lost connection
 * (DatabaseUnavailable, connection dropped) from a failed statement (std::runtime_error,
 * connection kept). After a loss connected() is false, and connect() has to come before the next
 * statement.
 */
#include "notifier/Outbox.h"

#include <vector>

Outbox::Outbox(std::string conninfo) : conninfo_(std::move(conninfo)) {}

void Outbox::connect() {
    conn_.reset(PQconnectdb(conninfo_.c_str()));
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        // Copied before the reset, because the text belongs to the connection.
        std::string message = PQerrorMessage(conn_.get());
        conn_.reset();
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        throw DatabaseUnavailable("cannot connect to the database: " + message);
    }
    // LISTEN belongs to the session, so each new connection has to repeat it.
    run("LISTEN kravo_alerta");
}

int Outbox::socket() const {
    return PQsocket(conn_.get());
}

// Runs one statement with its parameters as text and returns the result, which frees itself. The
// parameters are borrowed pointers and need to last only until the call returns.
Outbox::Result Outbox::run(const char* sql, std::initializer_list<const char*> parameters) {
    if (!conn_)
        throw DatabaseUnavailable("not connected to the database");
    const std::vector<const char*> values(parameters);
    Result result(PQexecParams(conn_.get(), sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    // When the connection is gone the reason is in the connection, otherwise in the statement's
    // result.
    std::string message = PQstatus(conn_.get()) == CONNECTION_OK ? PQresultErrorMessage(result.get())
                                                                 : PQerrorMessage(conn_.get());
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        conn_.reset();
        throw DatabaseUnavailable("lost the connection to the database: " + message);
    }
    // A failed statement leaves its transaction aborted, and the server would refuse all that
    // follows. The rollback ends it and frees a claimed row, which is then pending as before.
    if (PQtransactionStatus(conn_.get()) != PQTRANS_IDLE)
        PQclear(PQexec(conn_.get(), "ROLLBACK"));
    throw std::runtime_error(message);
}

int Outbox::checkTimeRules() {
    // The temporary result lives until the end of the whole expression, so the text is still there
    // when stoi() reads it.
    return std::stoi(PQgetvalue(run("SELECT kravo_mat.verificar_alertas()").get(), 0, 0));
}

// When it returns a delivery the transaction stays open, so the caller has to call one of the mark
// methods before the next claim().
std::optional<Delivery> Outbox::claim() {
    run("BEGIN");
    // FOR UPDATE OF e locks the delivery's row but not those of its alert or firing, and SKIP
    // LOCKED passes over rows another session holds instead of waiting for them. A webhook without
    // a secret reads as an empty string, which WebhookSender refuses.
    const Result r =
        run("SELECT e.id_entrega, e.canal, e.destino, e.chave, e.tentativas, d.id_integracao_alerta, a.nome, "
            "       coalesce(a.webhook_segredo, ''), d.id_disparo, to_char(d.disparado_em, "
            "'YYYY-MM-DD\"T\"HH24:MI:SS.MS'), "
            "       d.id_integracao_recurso, d.id_job, d.quantidade, d.assunto, d.mensagem "
            "  FROM kravo_mat.integracao_alerta_entrega e "
            "  JOIN kravo_mat.integracao_alerta_disparo d ON d.id_disparo = e.id_disparo "
            "  JOIN kravo_mat.integracao_alerta a ON a.id_integracao_alerta = d.id_integracao_alerta "
            " WHERE e.situacao = 'PENDENTE' AND e.proxima_tentativa <= localtimestamp "
            " ORDER BY e.proxima_tentativa, e.id_entrega LIMIT 1 FOR UPDATE OF e SKIP LOCKED");
    if (PQntuples(r.get()) == 0) {
        // Nothing to hold: the transaction is closed, since the server passes no notifications to
        // a session while it is inside one.
        run("COMMIT");
        return std::nullopt;
    }
    auto text = [&](int column) { return std::string(PQgetvalue(r.get(), 0, column)); };
    // PQgetvalue() gives an empty string for NULL too, so the two are told apart here.
    auto optional = [&](int column) -> std::optional<std::string> {
        if (PQgetisnull(r.get(), 0, column))
            return std::nullopt;
        return text(column);
    };
    return Delivery{.id = text(0),
                    .channel = text(1),
                    .destination = text(2),
                    .key = text(3),
                    .attempts = std::stoi(text(4)),
                    .alertId = text(5),
                    .alertName = text(6),
                    .secret = text(7),
                    .firingId = text(8),
                    .firedAt = text(9),
                    .resource = optional(10),
                    .job = optional(11),
                    .count = std::stoi(text(12)),
                    .subject = text(13),
                    .message = text(14)};
}

// The commit makes the update last and releases the row locked by claim(). If the update fails,
// run() raises before the commit.
void Outbox::mark(const char* sql, std::initializer_list<const char*> parameters) {
    run(sql, parameters);
    run("COMMIT");
}

void Outbox::markDelivered(const Delivery& delivery) {
    mark(
        "UPDATE kravo_mat.integracao_alerta_entrega "
        "   SET situacao = 'ENTREGUE', tentativas = tentativas + 1, entregue_em = localtimestamp, motivo = "
        "NULL "
        " WHERE id_entrega = $1",
        {delivery.id.c_str()});
}

// Leaves situacao alone: the row stays PENDENTE, and claim() passes over it until
// proxima_tentativa. The reason is cut to 1000 characters.
void Outbox::markRetry(const Delivery& delivery, std::chrono::seconds wait, const std::string& reason) {
    const std::string seconds = std::to_string(wait.count());
    mark(
        "UPDATE kravo_mat.integracao_alerta_entrega "
        "   SET tentativas = tentativas + 1, proxima_tentativa = localtimestamp + make_interval(secs => "
        "$2::integer), "
        "       motivo = left($3, 1000) "
        " WHERE id_entrega = $1",
        {delivery.id.c_str(), seconds.c_str(), reason.c_str()});
}

// FALHOU takes the row out of what claim() and secondsToNextDue() look at.
void Outbox::markFailed(const Delivery& delivery, const std::string& reason) {
    mark(
        "UPDATE kravo_mat.integracao_alerta_entrega "
        "   SET situacao = 'FALHOU', tentativas = tentativas + 1, motivo = left($2, 1000) "
        " WHERE id_entrega = $1",
        {delivery.id.c_str(), reason.c_str()});
}

// The result is negative when a pending row is already overdue, for example one that another
// session holds.
std::optional<double> Outbox::secondsToNextDue() {
    const Result r =
        run("SELECT extract(epoch FROM min(proxima_tentativa) - localtimestamp) "
            "  FROM kravo_mat.integracao_alerta_entrega WHERE situacao = 'PENDENTE'");
    // min() over no rows still returns one row, holding NULL.
    if (PQgetisnull(r.get(), 0, 0))
        return std::nullopt;
    return std::stod(PQgetvalue(r.get(), 0, 0));
}

void Outbox::consumeNotifications() {
    if (!conn_)
        return;
    // Finding nothing to read is no error here; a zero means that the connection has failed.
    if (!PQconsumeInput(conn_.get())) {
        std::string message = PQerrorMessage(conn_.get());
        conn_.reset();
        throw DatabaseUnavailable("lost the connection to the database: " + message);
    }
    // libpq hands each notification over to the caller, who has to free it.
    while (PGnotify* notification = PQnotifies(conn_.get()))
        PQfreemem(notification);
}
