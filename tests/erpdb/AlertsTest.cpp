// What the database tells its listeners, and its alert rules: who may keep them, what the console may
// read of them, and which alerts each kind writes to the outbox, in the transaction of its cause.
#include <gmock/gmock.h>
#include <poll.h>

#include <chrono>

#include <string>
#include <vector>

#include "tests/testkit/DatabaseTest.h"

using ::testing::HasSubstr;

namespace {

// The start of the server's refusal, or "ok".
std::string outcome(PGconn* session, const std::string& statement) {
    try {
        testkit::exec(session, statement);
        return "ok";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        const std::size_t error = message.find("ERROR:  ");
        const std::string refusal = error == std::string::npos ? message : message.substr(error + 8);
        return refusal.substr(0, refusal.find('\n'));
    }
}

// The notifications a listening session receives, "channel payload": as many as expected, or what
// came within a few seconds.
std::vector<std::string> notifications(PGconn* listener, std::size_t expected) {
    std::vector<std::string> received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.size() < expected && std::chrono::steady_clock::now() < end) {
        pollfd fd{PQsocket(listener), POLLIN, 0};
        poll(&fd, 1, 100);
        PQconsumeInput(listener);
        while (PGnotify* n = PQnotifies(listener)) {
            received.push_back(std::string(n->relname) + " " + n->extra);
            PQfreemem(n);
        }
    }
    return received;
}

class Alerts : public testkit::DatabaseTest {
  protected:
    std::string addRule(const std::string& columns, const std::string& values) {
        return asOwner("INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, nome, tipo, emails" +
                       columns + ") VALUES (" + values + ") RETURNING id_integracao_alerta");
    }
    std::string firings() {
        return asOwner(
            "SELECT coalesce(string_agg(id_integracao_alerta || ':' || quantidade, ',' ORDER BY id_disparo), "
            "'') "
            "FROM kravo_mat.integracao_alerta_disparo");
    }
    std::string checkTimeRules() { return asOwner("SELECT kravo_mat.verificar_alertas()"); }
    void logEntry(const std::string& resource, const std::string& situation) {
        execAsOwner("CALL pkg_integracao_log.inserir_log(" + resource + ", 'envio', '7', '" + situation +
                    "', '{\"segredo\":\"documento\"}', '{}', 'msg', 0, NULL)");
    }
};

// The console hears each change it shows, with ids only: no document, no message, no secret.
TEST_F(Alerts, WritesTellListenersWhatChangedByIdOnly) {
    testkit::Connection listener = database.connect();
    testkit::exec(listener.get(), "LISTEN kravo_console");
    logEntry("1", "Falha na Execução");
    const std::string entry = asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
    execAsOwner(
        "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'F', 'ORA-1: segredo', "
        "false)");
    execAsOwner("UPDATE dbms_job.job SET broken = 'N', failures = 0 WHERE job = 2");
    execAsOwner("UPDATE dbms_job.job SET last_error = 'x' WHERE job = 2");  // not a change of state
    execAsOwner(
        "BEGIN; CALL pkg_integracao_log.inserir_log(2, 'e', '1', 'Executada', '{}', '{}', 'm', 0, NULL); "
        "ROLLBACK");
    execAsOwner("NOTIFY kravo_console, 'fim'");  // after what must not be heard
    EXPECT_EQ(notifications(listener.get(), 4),
              (std::vector<std::string>{"kravo_console log 1 " + entry, "kravo_console execucao 1 F",
                                        "kravo_console job 2 N", "kravo_console fim"}));
}

// Only administrators of an API keep its rules, also when the console is bypassed; its users see the
// rules and their alerts, without the webhook's secret, and nobody else sees them at all.
TEST_F(Alerts, OnlyTheApisAdministratorsKeepItsRulesAndNobodyReadsTheSecretBack) {
    const std::string rule =
        addRule(", webhook_url, webhook_segredo",
                "2, 'Produção', 'QUEBRA', 'a@b.com', 'https://h.example/x', 'segredo-42'");
    const testkit::Connection admin = database.connectWithRole("kravo_admin");
    const testkit::Connection operador =
        database.connectWithRole("kravo_operador");  // user of API 2, no admin
    const testkit::Connection restrito = database.connectWithRole("kravo_restrito");  // no row for API 2
    const std::string insert =
        "INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, nome, tipo, emails) VALUES (2, 'n', "
        "'QUEBRA', "
        "'a@b.com')";
    const std::string update =
        "UPDATE kravo_mat.integracao_alerta SET silencio_minutos = 5 WHERE id_integracao_alerta = " + rule;
    struct Case {
        PGconn* session;
        std::string statement;
        std::string expected;
    };
    const Case cases[] = {
        {operador.get(), insert,
         "ORA-01031: privilégios insuficientes: kravo_operador não administra a API do alerta n"},
        {restrito.get(), insert,
         "ORA-01031: privilégios insuficientes: kravo_restrito não administra a API do alerta n"},
        {operador.get(), "SELECT webhook_segredo FROM kravo_mat.integracao_alerta",
         "permission denied for table integracao_alerta"},
        {operador.get(), "UPDATE kravo_mat.integracao_alerta SET nome = nome WHERE webhook_segredo LIKE 's%'",
         "permission denied for table integracao_alerta"},
        {admin.get(), "SELECT webhook_segredo FROM kravo_mat.integracao_alerta",
         "permission denied for table integracao_alerta"},
        {admin.get(),
         "INSERT INTO kravo_mat.integracao_alerta_disparo (id_integracao_alerta, quantidade, assunto, "
         "mensagem) VALUES (" +
             rule + ", 1, 'a', 'b')",
         "permission denied for table integracao_alerta_disparo"},
        {admin.get(),
         "UPDATE kravo_mat.integracao_alerta SET emails = E'a@b.com\\r\\nBcc: c@d.com' WHERE "
         "id_integracao_alerta = " +
             rule,
         "new row for relation \"integracao_alerta\" violates check constraint "
         "\"integracao_alerta_emails_check\""},
        {admin.get(),
         "UPDATE kravo_mat.integracao_alerta SET id_integracao_recurso = 1 WHERE id_integracao_alerta = " +
             rule,
         "ORA-02291: o recurso 1 do alerta Produção não é da API 2"},
        {admin.get(), update, "ok"},
        {admin.get(), insert, "ok"},
        {operador.get(), "UPDATE kravo_mat.integracao_alerta SET silencio_minutos = 7",
         "ok"},  // reaches no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(outcome(c.session, c.statement), c.expected);
    }
    EXPECT_EQ(
        asOwner("SELECT silencio_minutos FROM kravo_mat.integracao_alerta WHERE id_integracao_alerta = " +
                rule),
        "5");
    EXPECT_EQ(testkit::scalar(operador.get(),
                              "SELECT nome || ' ' || segredo_definido FROM kravo_mat.integracao_alerta "
                              "WHERE id_integracao_alerta = " +
                                  rule),
              "Produção true");
    EXPECT_EQ(testkit::scalar(restrito.get(), "SELECT count(*) FROM kravo_mat.integracao_alerta"), "0");
    const testkit::Connection notifier = database.connect("kravo_notificador");
    EXPECT_EQ(testkit::scalar(notifier.get(),
                              "SELECT webhook_segredo FROM kravo_mat.integracao_alerta "
                              "WHERE id_integracao_alerta = " +
                                  rule),
              "segredo-42");
    EXPECT_THAT(outcome(notifier.get(), "UPDATE kravo_mat.integracao_alerta_entrega SET destino = 'x'"),
                HasSubstr("permission denied"));
    EXPECT_THAT(outcome(notifier.get(), "SELECT kravo_mat.disparar_alerta(1, 1, 1, 1, 'x')"),
                HasSubstr("permission denied"));
}

// Each kind of rule writes its alert when its event happens, in the scope it names, and a quiet rule
// counts what happens meanwhile and tells it in one alert once its period is over.
TEST_F(Alerts, EachKindOfRuleWritesItsAlertsOncePerQuietPeriod) {
    const std::string failures =
        addRule(", quantidade, minutos, silencio_minutos", "1, 'falhas', 'FALHAS', 'a@b.com', 3, 10, 30");
    addRule(", id_integracao_recurso, quantidade, minutos",
            "1, 'outro recurso', 'FALHAS', 'a@b.com', 2, 1, 10");
    const std::string broken = addRule(", id_integracao_recurso", "3, 'quebra', 'QUEBRA', 'a@b.com', 6");
    logEntry("1", "Falha na Execução");
    logEntry("1", "Executada");
    logEntry("1", "Falha na Execução");
    EXPECT_EQ(firings(), "");
    logEntry("1", "Falha na Execução");
    EXPECT_EQ(firings(), failures + ":3");
    for (int i = 0; i < 5; ++i)
        logEntry("1", "Falha na Execução");
    EXPECT_EQ(firings(), failures + ":3") << "quiet for 30 minutes";
    EXPECT_EQ(checkTimeRules(), "0");
    execAsOwner(
        "UPDATE kravo_mat.integracao_alerta_estado SET silencio_ate = localtimestamp - interval '1 second'");
    EXPECT_EQ(checkTimeRules(), "1");
    EXPECT_EQ(firings(), failures + ":3," + failures + ":5");
    EXPECT_EQ(checkTimeRules(), "0");

    // A failed run of a resource's job counts for the resource; the queue breaking it is an alert.
    execAsOwner("UPDATE dbms_job.job SET broken = 'N' WHERE job = 2");
    execAsOwner("SELECT dbms_job.registrar_execucao(2, localtimestamp, localtimestamp, 'F', 'e', false)");
    execAsOwner("UPDATE dbms_job.job SET broken = 'Y', failures = 16 WHERE job = 2");
    EXPECT_EQ(firings(), failures + ":3," + failures + ":5," + broken + ":1");
    EXPECT_THAT(
        asOwner("SELECT mensagem FROM kravo_mat.integracao_alerta_disparo ORDER BY id_disparo DESC LIMIT 1"),
        HasSubstr("O job 2 do recurso GTAs SIF parou depois de 16 falhas seguidas"));
    EXPECT_EQ(
        asOwner("SELECT string_agg(canal || ' ' || destino || ' ' || situacao, ',') FROM "
                "kravo_mat.integracao_alerta_entrega e JOIN kravo_mat.integracao_alerta_disparo d USING "
                "(id_disparo) WHERE d.id_integracao_alerta = " +
                broken),
        "EMAIL a@b.com PENDENTE");
}

// The rules time decides: a job without a success for too long, and failures pending for too long, are
// told once each, when the periodic check finds them.
TEST_F(Alerts, TheTimeRulesTellOnceWhatTheyFind) {
    const std::string noSuccess =
        addRule(", minutos, silencio_minutos", "3, 'sem sucesso', 'SEM SUCESSO', 'a@b.com', 120, 1");
    const std::string pending = addRule(", id_integracao_recurso, minutos, silencio_minutos",
                                        "2, 'pendente', 'PENDENTE', 'a@b.com', 4, 60, 1");
    execAsOwner("UPDATE dbms_job.job SET last_date = localtimestamp(0) - interval '3 hours' WHERE job = 1");
    execAsOwner("UPDATE dbms_job.job SET last_date = localtimestamp(0) - interval '1 hour' WHERE job = 2");
    execAsOwner("UPDATE kravo_mat.integracao_log SET resolve_integracao = 0 WHERE id_integracao_recurso = 4");
    logEntry("4", "Falha na Execução");
    execAsOwner(
        "UPDATE kravo_mat.integracao_log SET data_criacao_log = localtimestamp(0) - interval '2 hours' "
        "WHERE id_integracao_recurso = 4 AND resolve_integracao = 1");
    logEntry("4", "Falha na Execução");
    EXPECT_EQ(checkTimeRules(), "2");
    EXPECT_EQ(firings(), noSuccess + ":1," + pending + ":1") << "the newer failure is not an hour old yet";
    EXPECT_EQ(checkTimeRules(), "0");
    execAsOwner("UPDATE kravo_mat.integracao_alerta_estado SET silencio_ate = NULL");
    EXPECT_EQ(checkTimeRules(), "0") << "told already";
    execAsOwner(
        "UPDATE dbms_job.job SET last_date = localtimestamp(0) - interval '150 minutes' WHERE job = 1");
    EXPECT_EQ(checkTimeRules(), "1") << "a later success that is too old again";
}

}  // namespace
