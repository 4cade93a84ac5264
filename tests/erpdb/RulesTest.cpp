// The reference database's own rules, each seen from the side that relies on it: who may write a
// resource, what a job's block and a resource's target may call, how long a job may run, how a
// broken job's skips are kept, and which databases the scheduler serves.
#include <gmock/gmock.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/U_CatalogoIntegracao.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using ::testing::HasSubstr;

namespace {

// A text as an SQL literal.
std::string literal(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// What a statement did: the rows it changed (a call that went through changed one), or the start of
// the server's refusal.
std::string outcome(PGconn* session, const std::string& statement) {
    try {
        if (statement.starts_with("CALL ")) {
            testkit::exec(session, statement);
            return "1";
        }
        return testkit::scalar(session,
                               "WITH feito AS (" + statement + " RETURNING 1) SELECT count(*) FROM feito");
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        const std::size_t ora = message.find("ORA-");
        if (ora != std::string::npos)
            return message.substr(ora, 9);
        const std::size_t error = message.find("ERROR:  ");
        const std::string refusal = error == std::string::npos ? message : message.substr(error + 8);
        return refusal.substr(0, refusal.find('\n'));
    }
}

class Rules : public testkit::AttachedDatabaseTest {
  protected:
    // A resource of the API with no log entries; returns its id.
    std::string resourceWithoutLog(int api) {
        return asOwner(
            "INSERT INTO kravo_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure, "
            "forma_consumo, metodo, frequencia, resolve_automatico, carga_inicial, gravar_log_subitem) "
            "VALUES (" +
            std::to_string(api) + ", 'Sem log " + std::to_string(api) +
            "', '/sem-log', 'R', 'D', 0, 1, 0, 0) " + "RETURNING id_integracao_recurso");
    }
};

}  // namespace

// kravo_operador administers API 1 and only sees API 2; kravo_restrito only sees API 3, whose
// resource 5 has job 1. Each case runs in a transaction of its own that is rolled back.
TEST_F(Rules, TheResourceTriggerLetsEachUserWriteOnlyWhatHisRightsAllow) {
    const std::string ofApi1 = resourceWithoutLog(1);
    const std::string ofApi2 = resourceWithoutLog(2);
    const std::string ofApi4 = resourceWithoutLog(4);
    const auto where = [](const std::string& id) { return " WHERE id_integracao_recurso = " + id; };
    // Members delete resources through the catalogue's package: a delete grant would let them lock the
    // table.
    const auto remove = [](const std::string& id) {
        return "CALL pkg_integracao_recurso.excluir_recurso(" + id + ")";
    };
    const std::string newResource =
        "INSERT INTO kravo_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure, "
        "forma_consumo, metodo, frequencia, resolve_automatico, carga_inicial, gravar_log_subitem) VALUES ";
    const struct {
        const char* what;
        const char* user;
        std::string statement;
        const char* expected;
    } cases[] = {
        {"deleting a resource of an API one administers", "kravo_operador", remove(ofApi1), "1"},
        {"deleting a resource of an API one only sees", "kravo_operador", remove(ofApi2), "ORA-01031"},
        {"deleting a resource of an API one has no row for", "kravo_operador", remove(ofApi4), "ORA-01031"},
        {"deleting a resource of an API one administers, straight in the table", "kravo_operador",
         "DELETE FROM kravo_mat.integracao_recurso" + where(ofApi1),
         "permission denied for table integracao_recurso"},
        {"a viewer changing the frequency", "kravo_restrito",
         "UPDATE kravo_mat.integracao_recurso SET frequencia = 30" + where("5"), "1"},
        {"a viewer changing the initial load and the sub-item log", "kravo_restrito",
         "UPDATE kravo_mat.integracao_recurso SET carga_inicial = 0, gravar_log_subitem = 1" + where("5"),
         "1"},
        {"a viewer unlinking the resource's job", "kravo_restrito",
         "UPDATE kravo_mat.integracao_recurso SET id_job = NULL" + where("5"), "ORA-01031"},
        {"a viewer linking another job", "kravo_restrito",
         "UPDATE kravo_mat.integracao_recurso SET id_job = 2" + where("5"), "ORA-01031"},
        {"a viewer changing the frequency and the job at once", "kravo_restrito",
         "UPDATE kravo_mat.integracao_recurso SET frequencia = 30, id_job = NULL" + where("5"), "ORA-01031"},
        {"a viewer changing the name", "kravo_restrito",
         "UPDATE kravo_mat.integracao_recurso SET nome_recurso = 'Outro'" + where("5"), "ORA-01031"},
        {"an administrator unlinking his resource's job", "kravo_admin",
         "UPDATE kravo_mat.integracao_recurso SET id_job = NULL" + where("5"), "1"},
        {"moving one's resource to an API one only sees", "kravo_operador",
         "UPDATE kravo_mat.integracao_recurso SET id_integracao_api = 2" + where(ofApi1), "ORA-01031"},
        {"inserting into an API one administers", "kravo_operador",
         newResource + "(1, 'Novo', '/novo', 'R', 'D', 0, 1, 0, 0)", "1"},
        {"inserting into an API one only sees", "kravo_operador",
         newResource + "(2, 'Novo', '/novo', 'R', 'D', 0, 1, 0, 0)", "ORA-01031"},
    };
    const std::string before = asOwner(
        "SELECT md5(string_agg(r::text, ',' ORDER BY id_integracao_recurso)) FROM "
        "kravo_mat.integracao_recurso r");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::Connection session = database.connectWithRole(c.user);
        testkit::exec(session.get(), "BEGIN");
        EXPECT_EQ(outcome(session.get(), c.statement), c.expected);
        testkit::exec(session.get(), "ROLLBACK");
    }
    EXPECT_EQ(asOwner("SELECT md5(string_agg(r::text, ',' ORDER BY id_integracao_recurso)) FROM "
                      "kravo_mat.integracao_recurso r"),
              before);
}

// The server checks a procedure resource's target itself, for every session, the catalogue's
// superuser included, whatever the module checked before: by the rule the module asks
// (CatalogueCalls.ATargetIsOneProcedureCallWithLiteralArgumentsAndNothingElse holds its cases).
TEST_F(Rules, TheServerTakesAsATargetOnlyOneProcedureCallWithLiteralArguments) {
    const struct {
        const char* target;
        const char* expected;
    } cases[] = {
        {"KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1, 'S')", "1"},
        {"KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1); KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(2)",
         "ORA-20001"},
        {"X(1); COMMIT", "ORA-20001"},
        {"X(1) -- comentário", "ORA-20001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        testkit::exec(ownerSession(), "BEGIN");
        EXPECT_EQ(outcome(ownerSession(), "UPDATE kravo_mat.integracao_recurso SET stored_procedure = " +
                                              literal(c.target) + " WHERE id_integracao_recurso = 7"),
                  c.expected);
        testkit::exec(ownerSession(), "ROLLBACK");
    }
}

// The module refuses the same targets before it sends anything, also when the server would run them.
TEST_F(Rules, TheModuleRunsOnDemandOnlyOneProcedureCall) {
    const char* const twoCalls[] = {
        "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1); KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(2)",
        "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1); COMMIT; KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(2)",
    };
    const std::string logBefore = asOwner("SELECT count(*) FROM kravo_mat.integracao_log");
    for (const char* target : twoCalls) {
        SCOPED_TRACE(target);
        EXPECT_THROW(catalogue::runOnDemand("Estoque Fiscal", target), catalogue::TargetRefused);
        EXPECT_THROW(catalogue::runResolution("Estoque Fiscal", target, 1), catalogue::TargetRefused);
    }
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log"), logBefore);
    EXPECT_NO_THROW(catalogue::runOnDemand("Estoque Fiscal", "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1)"));
}

// A job's block as the queue runs it, or the start of its refusal.
TEST_F(Rules, AJobsBlockCallsOnlyProceduresOutsideTheQueueAndTheCataloguesPackages) {
    const struct {
        const char* block;
        const char* expected;
    } cases[] = {
        {"begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES; COMMIT; end;",
         "{\"CALL pkg_integ_sif.enviar_abates()\"}"},
        {" BEGIN x('a''b', NULL); null; End ; ", "{\"CALL x('a''b' , NULL)\"}"},
        {"begin pkg_integ_sif.exportar_estoque(1, sysdate + 1/24); end;",
         "{\"CALL pkg_integ_sif.exportar_estoque(1 , localtimestamp(0) + (1::numeric) / (24::numeric))\"}"},
        {"begin pkg_integracao_log.inserir_log(1); end;", "ORA-06550: um job não chama pkg_integracao_log"},
        {"begin KRAVO_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG(1); end;",
         "ORA-06550: um job não chama pkg_integracao_log"},
        {"begin KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXECUTA_JOB(1); end;",
         "ORA-06550: um job não chama pkg_integracao_recurso"},
        {"begin DBMS_JOB.RUN(2); end;", "ORA-06550: um job não chama dbms_job"},
        {"begin SYS.DBMS_JOB.REMOVE(2); end;", "ORA-06550: um job não chama dbms_job"},
        {"begin x(1); -- y(2);\n end;", "ORA-06550: comentário"},
        {"begin x(1); /* y */ end;", "ORA-06550: comentário"},
        {"begin x($$1$$); end;", "ORA-06550: caractere não permitido"},
        {"begin \"X\"(1); end;", "ORA-06550: caractere não permitido"},
        {"begin x('1); end;", "ORA-01756"},
        {"begin x((select 1)); end;", "ORA-06550: argumento não permitido"},
        {"begin x(1); end; y(2);", "ORA-06550: texto depois do END"},
        {"begin x(1);", "ORA-06550: bloco do job sem END"},
        {"x(1);", "ORA-06550: bloco do job inválido"},
        {"begin x(1) end;", "ORA-06550: comando não permitido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        std::string got;
        try {
            got = asOwner("SELECT dbms_job.comandos(" + literal(c.block) + ")");
        } catch (const std::runtime_error& e) {
            got = e.what();
        }
        EXPECT_THAT(got, HasSubstr(c.expected));
    }
}

TEST_F(Rules, AJobRunsForItsIntervalAtLeastTheLeastTimeAndAtMostAnHour) {
    const struct {
        const char* interval;
        const char* limit;
    } cases[] = {
        {"(sysdate + (1/24/60) *15)", "00:15:00"},
        {"(sysdate + 1/24)", "01:00:00"},
        {"(sysdate + 2/24)", "01:00:00"},
        {"(sysdate + 1)", "01:00:00"},
        {"(sysdate + 7)", "01:00:00"},
        {"(sysdate + 1/24/60/60)", "00:00:30"},
        {"sysdate", "00:00:30"},
        {"não é um intervalo", "00:00:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        EXPECT_EQ(
            asOwner("SELECT dbms_job.limite_execucao('" + std::string(c.interval) + "', localtimestamp(0))"),
            c.limit);
    }
}

// The demo's job 2 is broken. Each time it comes due it is skipped once, however often the queue looks.
TEST_F(Rules, ABrokenJobsSkipIsRecordedOncePerTimeItComesDue) {
    const auto skips = [&] {
        return asOwner("SELECT count(*) FROM dbms_job.execucao WHERE job = 2 AND resultado = 'B'");
    };
    execAsOwner("DELETE FROM dbms_job.execucao WHERE job = 2 AND resultado = 'B'");
    execAsOwner("UPDATE dbms_job.job SET next_date = localtimestamp(0) - interval '1 hour' WHERE job = 2");
    execAsOwner("SELECT dbms_job.manter_historico()");
    execAsOwner("SELECT dbms_job.manter_historico()");
    EXPECT_EQ(skips(), "1");

    // Due again later: one more skip.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    execAsOwner("UPDATE dbms_job.job SET next_date = date_trunc('second', localtimestamp) WHERE job = 2");
    execAsOwner("SELECT dbms_job.manter_historico()");
    execAsOwner("SELECT dbms_job.manter_historico()");
    EXPECT_EQ(skips(), "2");

    // Not yet due: none.
    execAsOwner("UPDATE dbms_job.job SET next_date = localtimestamp(0) + interval '1 hour' WHERE job = 2");
    execAsOwner("SELECT dbms_job.manter_historico()");
    EXPECT_EQ(skips(), "2");
}

// A registered database whose queue's table belongs to another role than the one registered with it
// is not served: that role could have made the table say anything.
TEST_F(Rules, TheSchedulerServesARegisteredDatabaseOnlyWhileTheRegisteredOwnerOwnsItsQueue) {
    const std::string served = "servido_" + database.name();
    const std::string other = "outro_dono_" + database.name();
    testkit::Connection scheduler = testkit::connectTo("postgres");
    execAsOwner("CREATE ROLE " + other);
    execAsOwner("CREATE DATABASE " + served);
    struct DropAtEnd {
        PGconn* maintenance;
        PGconn* owner;
        std::string databaseName, role;
        ~DropAtEnd() {
            PQclear(PQexec(owner, ("DROP DATABASE IF EXISTS " + databaseName + " WITH (FORCE)").c_str()));
            PQclear(PQexec(maintenance, "CALL kravo_job_tick.conciliar()"));
            PQclear(PQexec(owner, ("DROP ROLE IF EXISTS " + role).c_str()));
        }
    } dropAtEnd{scheduler.get(), ownerSession(), served, other};
    testkit::exec(testkit::connectTo(served).get(),
                  "CREATE SCHEMA dbms_job;"
                  "CREATE TABLE dbms_job.job (log_user name, broken varchar(1));"
                  "INSERT INTO dbms_job.job VALUES ('kravo_mat', 'N');");
    // Registered by the superuser, who owns the table for now.
    testkit::exec(scheduler.get(), "CALL kravo_job_tick.registrar('" + served + "')");
    const auto servedJobs = [&] {
        testkit::exec(scheduler.get(), "CALL kravo_job_tick.conciliar()");
        return testkit::scalar(scheduler.get(),
                               "SELECT coalesce(string_agg(username, ','), '') FROM cron.job "
                               "WHERE database = '" +
                                   served + "'");
    };
    EXPECT_EQ(servedJobs(), "kravo_mat");

    testkit::exec(testkit::connectTo(served).get(), "ALTER TABLE dbms_job.job OWNER TO " + other);
    EXPECT_EQ(servedJobs(), "");

    testkit::exec(testkit::connectTo(served).get(), "ALTER TABLE dbms_job.job OWNER TO postgres");
    EXPECT_EQ(servedJobs(), "kravo_mat");
}
