/*
 * Checks the console's catalogue functions against the demo database, in two groups with a fixture
 * each. The first creates, runs and removes queue jobs, then calls resource procedures directly,
 * and reads the effects through the owner's session, which sees committed work only. The second
 * writes log entries with InserirLog and reads them back through two queries, one listing entries
 * by period and situation, the other fetching a single entry by id. Ids found by the listing feed
 * the single fetch and the check that a resend settles an earlier failure.
 */
#include <chrono>
#include <future>
#include <string>

#include "console/U_CatalogoIntegracao.h"
#include "platform/db/Errors.h"
#include "tests/erpdb/ErpDbTest.h"
#include "tests/testkit/Eventually.h"

using namespace console;
using platform::db::DateTime;
using platform::db::Query;
using testkit::eventually;

namespace {

// Wraps one procedure call, given without a semicolon, in an anonymous block that commits its own
// work. Without that COMMIT the owner's session could not see what the run wrote.
std::string bloco(const std::string& storedProcedure) {
    return " begin     " + storedProcedure + "; " + "    COMMIT;       " + " end;             ";
}

std::string intervalo(const std::string& fator) {
    return "(sysdate + (1/24/60) *" + fator + ")";
}

class Catalogue : public ErpDbTest {
  protected:
    // The demo jobs go, so that each test starts from an empty queue.
    Catalogue() {
        // Leaves number 1 free, which the first test relies on when it asks for the next number.
        RemoverJob(1);
        RemoverJob(2);
    }

    // Reads through the owner's session, so a change still uncommitted in the test's session does
    // not show. The column may be any SQL expression, as it is pasted into the query; a null reads
    // as "<null>".
    std::string job(int numero, const std::string& coluna) {
        return asOwner("SELECT " + coluna + " FROM dba_jobs WHERE job = " + std::to_string(numero));
    }
};

}  // namespace

TEST_F(Catalogue, JobsAreNumberedCreatedFoundAndRunNow) {
    EXPECT_EQ(ProximoNumeroJob(), 1);
    // Adding 1 to a DateTime adds a day. The scheduler therefore has no reason to run the job
    // during the test.
    CriarJob(1, DateTime::now() + 1, intervalo("2.5"), bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    // Both forms of the lookup must give the same answer for an existing job.
    EXPECT_TRUE(ExisteJob(1, FormaConsultaJob::ComQtde));
    EXPECT_TRUE(ExisteJob(1, FormaConsultaJob::SemQtde));
    EXPECT_FALSE(ExisteJob(2));
    EXPECT_EQ(ProximoNumeroJob(), 2);
    EXPECT_EQ(job(1, "last_date"), "<null>");

    // The count stays a string because it is only pasted into the query below, which returns the
    // difference.
    const std::string logsBefore =
        asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 5");
    // Runs the job at once although its date is tomorrow, and the two dates then move.
    ExecutarJob(1);
    EXPECT_NE(job(1, "last_date"), "<null>");
    EXPECT_EQ(job(1, "next_date - last_date"), "00:02:30");
    // Exactly one new log row for resource 5 shows that the block ran once and that its work was
    // committed.
    EXPECT_EQ(asOwner("SELECT count(*) - " + logsBefore +
                      " FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 5"),
              "1");

    RemoverJob(1);
    EXPECT_FALSE(ExisteJob(1));
    // The number goes back into use once its job is removed.
    EXPECT_EQ(ProximoNumeroJob(), 1);
}

TEST_F(Catalogue, RunNowRaisesTheJobsOwnError) {
    // The log id 999999 makes the procedure raise an error of its own, which has to come through
    // the queue to the caller.
    CriarJob(3, DateTime::now() + 1, intervalo("10"),
             bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES_RESOLVE(999999)"));
    try {
        ExecutarJob(3);
        // Reached only if ExecutarJob returns normally; without it the test would pass when no
        // error is raised.
        FAIL() << "the job's error did not reach the caller";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-20101: Registro de log 999999"), std::string::npos)
            << e.what();
    }
    // Still null, since the failed run left no trace as a last run.
    EXPECT_EQ(job(3, "last_date"), "<null>");
}

TEST_F(Catalogue, RefusesBlocksAndIntervalsTheQueueCannotRun) {
    // Two refusals follow, each with one bad part: here the block is a bare DELETE, next the
    // interval is a subquery rather than a date expression.
    EXPECT_THROW(
        CriarJob(4, DateTime::now(), intervalo("1"), "begin delete from kravo_mat.integracao_log; end;"),
        platform::db::DatabaseError);
    EXPECT_THROW(CriarJob(4, DateTime::now(), "(select 1)", bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES")),
                 platform::db::DatabaseError);
    // Neither refused attempt left a job behind under the number.
    EXPECT_FALSE(ExisteJob(4));
}

TEST_F(Catalogue, DropInARolledBackTransactionLeavesTheJob) {
    CriarJob(5, DateTime::now() + 1, intervalo("15"), bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    // RemoverJob joins this transaction instead of committing by itself, which is what lets the
    // rollback bring the job back.
    db.startTransaction();
    RemoverJob(5);
    EXPECT_FALSE(ExisteJob(5));
    EXPECT_EQ(job(5, "job"), "5") << "another session still sees the job";
    db.rollback();
    EXPECT_TRUE(ExisteJob(5));
}

TEST_F(Catalogue, SecondSessionCreatingTheSameNumberFailsAndRollsBack) {
    // A separate connection under another role plays the competing user, and its transaction stays
    // open while it holds number 7.
    testkit::Connection first = database.connectWithRole("kravo_operador");
    testkit::exec(first.get(), "BEGIN");
    testkit::exec(first.get(),
                  "CALL pkg_integracao_recurso.criar_job_integracao_recurso(7, localtimestamp(0)::timestamp, "
                  "'(sysdate + (1/24/60) *5)', ' begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS; COMMIT; end; ')");

    db.startTransaction();
    // The call waits on the other session's uncommitted job, so it needs a thread of its own; on
    // this thread the COMMIT below would not be reached.
    auto second = std::async(std::launch::async, [] {
        CriarJob(7, DateTime::now(), intervalo("1"), bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    });
    // Looks for a kravo_admin session waiting on a lock, which proves that the second creation has
    // reached the conflict before the first one commits.
    ASSERT_TRUE(eventually(std::chrono::seconds(20), [&] {
        return asOwner(
                   "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND usename = "
                   "'kravo_admin'") == "1";
    })) << "the second creation does not wait for the first";
    testkit::exec(first.get(), "COMMIT");

    // The exception crosses from the worker thread through the future and is thrown again by
    // get().
    EXPECT_THROW(second.get(), platform::db::DatabaseError);
    // PostgreSQL refuses further statements in a transaction after an error, so the session has to
    // roll back before it can be used again.
    db.rollback();
    // The first creation won. The owner on record is kravo_mat although another role created the
    // job, and the block text is kept with its leading blank.
    EXPECT_EQ(job(7, "log_user || ' ' || what"),
              "kravo_mat  begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS; COMMIT; end; ");
}

TEST_F(Catalogue, TheQueueRunsADueJobWithNobodyCallingIt) {
    CriarJob(10, DateTime::now(), intervalo("0"), bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS"));
    // The scheduler opens a session in the database at the full minute after it sees the job, and
    // it looks from the first full minute of the cluster on.
    EXPECT_TRUE(eventually(std::chrono::seconds(180), [&] { return job(10, "last_date") != "<null>"; }));
    // "0 N" reads as no failures and not broken.
    EXPECT_EQ(job(10, "failures || ' ' || broken"), "0 N");
    EXPECT_NE(
        asOwner("SELECT ultima_mensagem FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 6"),
        "<null>");
}

TEST_F(Catalogue, SixteenFailedRunsInARowBreakAJob) {
    // One minute in the past, as a day has 1440 minutes, so both jobs are due on the first pass.
    const DateTime vencido = DateTime::now() - 1.0 / 1440;
    CriarJob(11, vencido, intervalo("0"), bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES_RESOLVE(999999)"));
    CriarJob(12, vencido, intervalo("0"), bloco("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    // What the scheduler's session does in the database, run here in a session of the jobs' owner
    // (the scheduler may add its own runs).
    testkit::Connection fila = database.connect("kravo_mat");
    // Stops as soon as the job is marked broken. The limit of 20 leaves room above the 16 failures
    // needed without looping for good.
    for (int run = 0; run < 20 && job(11, "broken") == "N"; ++run) {
        // A job not yet broken must have fewer than 16 failures behind it.
        EXPECT_LT(std::stoi(job(11, "failures")), 16);
        testkit::exec(fila.get(), "CALL dbms_job.executar_pendentes()");
    }
    EXPECT_EQ(job(11, "failures || ' ' || broken"), "16 Y");
    EXPECT_NE(asOwner("SELECT last_error FROM dbms_job.job WHERE job = 11"), "<null>");
    // The healthy job shared the queue with the failing one and kept a clean count.
    EXPECT_EQ(job(12, "failures || ' ' || broken"), "0 N");
}

TEST_F(Catalogue, ResourceProceduresRunOnDemandForTheInitialLoadAndForAResolution) {
    ExecutarSobDemanda("KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1)");
    EXPECT_EQ(
        asOwner("SELECT ultima_mensagem FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 8"),
        "Estoque da empresa 1 exportado");
    // The same call as on demand, but the resource id goes along and the procedure reports an
    // initial load instead of an export.
    ExecutarCargaInicial("KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1)", 8);
    EXPECT_EQ(
        asOwner("SELECT ultima_mensagem FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 8"),
        "Carga inicial do estoque (S)");
    ExecutarCargaInicial("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES", 7);
    EXPECT_EQ(
        asOwner("SELECT identificador FROM kravo_mat.integracao_log ORDER BY id_integracao_log DESC LIMIT 1"),
        "Carga inicial de abates");

    // Stands for an earlier failure: resolve_integracao 1 marks the entry as pending.
    const std::string pendente = asOwner(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, situacao, "
        "resolve_integracao) "
        "VALUES (7, 'Envio de abates', '77', 'ERRO', 1) RETURNING id_integracao_log");
    ExecutarResolucao("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES_RESOLVE", std::stoll(pendente));
    // "0 true" means that the entry is settled and linked to a row written after it.
    EXPECT_EQ(asOwner("SELECT resolve_integracao || ' ' || (id_resolve_integracao > " + pendente +
                      ") FROM kravo_mat.integracao_log WHERE id_integracao_log = " + pendente),
              "0 true");
}

namespace {

// Reads an entry back as the log viewer lists it and as the resolution reads it.
class LogEntries : public ErpDbTest {
  protected:
    // Lists the entries of resource 2 written since the test began, newest first. "1" in erro or
    // ok narrows the list to that situation, with erro tested first; with "0" in both, the CASE
    // compares situacao with itself and so lets each non-null situation through. The caller owns
    // the open query.
    std::unique_ptr<Query> visor(const std::string& erro, const std::string& ok) {
        auto q = std::make_unique<Query>();
        for (const char* linha :
             {"select i.id_integracao_log,", "       nvl(i.chave_caracter,i.chave) chave,",
              "       i.situacao,", "       to_char(substr(i.json_envio,1,200)) json_envio,",
              "       to_char(substr(i.json_retorno,1,200)) json_retorno,",
              "       substr(i.mensagem_retorno,1,200)mensagem_retorno,", "       i.resolve_integracao,",
              "       i.id_resolve_integracao,", "       i.identificador,", "       i.data_criacao_log",
              "  from kravo_mat.integracao_log i", "     , kravo_mat.integracao_recurso r",
              " where r.id_integracao_recurso = i.id_integracao_recurso",
              "   and i.id_integracao_recurso = :id_integracao_recurso",
              "   and i.data_criacao_log between :data_ini and :data_fim",
              "   and upper(i.situacao) = case when :erro = 1 then 'ERRO' when :ok = 1 then 'OK' else "
              "upper(i.situacao) end",
              "   and nvl(i.codigo_empresa,0) = decode(:codigo_empresa ,0, nvl(i.codigo_empresa,0), "
              ":codigo_empresa)",
              "order by id_integracao_log desc"})
            q->sql().add(linha);
        q->paramByName("id_integracao_recurso").setFloat(2);
        q->paramByName("data_ini").setDateTime(antes);
        // A minute beyond now, so that an entry stamped at this very moment still falls inside the
        // period.
        q->paramByName("data_fim").setDateTime(DateTime::now() + 1.0 / 1440);
        q->paramByName("erro").setInteger(erro == "1");
        q->paramByName("ok").setInteger(ok == "1");
        // With 0, DECODE compares the company with itself and the filter lets every company pass.
        q->paramByName("codigo_empresa").setFloat(0);
        q->open();
        return q;
    }

    // Finds one entry by id, whatever its date, and reaches the API's name through the resource.
    // The text key takes precedence over the numeric one.
    std::unique_ptr<Query> resolucao(double id) {
        auto q = std::make_unique<Query>();
        for (const char* linha :
             {"SELECT l.identificador", "      ,a.nome nomeAPI", "      ,nvl(l.chave_caracter,l.chave) chave",
              "      ,l.id_quilloryapi_contingencia", "  FROM kravo_mat.integracao_log l",
              "      ,kravo_mat.integracao_recurso r", "      ,kravo_mat.integracao_api a",
              " WHERE r.id_integracao_recurso = l.id_integracao_recurso",
              "   AND a.id_integracao_api = r.id_integracao_api",
              "   AND l.id_integracao_log = :id_integracao_log"})
            q->sql().add(linha);
        q->paramByName("id_integracao_log").setFloat(id);
        q->open();
        return q;
    }

    // The initialisers follow the member order of RegistroLog, so a change there must be matched
    // here. The argument is the client's outcome word, not the stored situation, and resource 2 is
    // the one that visor filters on.
    RegistroLog registro(const std::string& situacao) {
        return {2,        "enviarEscalaAbate (Data Abate)", "25/03/2024",
                situacao, "{\r\n  \"lote_abate\":[]\r\n}",  "{\"result\":1,\"status\":\"OK\"}",
                "OK",     platform::db::Variant(3.0)};
    }

    // The server clock has whole seconds; the entry is stamped at the call.
    DateTime antes = DateTime::parseIso(asOwner("SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"));
};

}  // namespace

TEST_F(LogEntries, EntryWrittenIsReadBackByTheViewerAndTheResolution) {
    InserirLog(registro("Executada"));
    // Asks for OK although "Executada" was written, so finding the entry already shows that the
    // word was translated.
    auto q = visor("0", "1");
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("chave").asString(), "25/03/2024");
    EXPECT_EQ(q->fieldByName("situacao").asString(), "OK");
    // Line breaks and quotes must survive the round trip unchanged.
    EXPECT_EQ(q->fieldByName("json_envio").asString(), "{\r\n  \"lote_abate\":[]\r\n}");
    EXPECT_EQ(q->fieldByName("json_retorno").asString(), "{\"result\":1,\"status\":\"OK\"}");
    EXPECT_EQ(q->fieldByName("mensagem_retorno").asString(), "OK");
    EXPECT_EQ(q->fieldByName("identificador").asString(), "enviarEscalaAbate (Data Abate)");
    EXPECT_GE(q->fieldByName("data_criacao_log").asDateTime(), antes);

    auto r = resolucao(q->fieldByName("id_integracao_log").asFloat());
    EXPECT_EQ(r->fieldByName("identificador").asString(), "enviarEscalaAbate (Data Abate)");
    EXPECT_EQ(r->fieldByName("nomeapi").asString(), "QUILLORYAPI");
    EXPECT_EQ(r->fieldByName("chave").asString(), "25/03/2024");
    EXPECT_EQ(r->fieldByName("id_quilloryapi_contingencia").asFloat(), 3);
}

TEST_F(LogEntries, OutcomeWordsBecomeSituationsAndFailuresStayPending) {
    struct Caso {
        // The word passed in, the situation expected in the table and the expected pending flag:
        // "Offline" should give "OFFLINE" and 1.
        const char* palavra;
        const char* situacao;
        int pendente;
    };
    for (const Caso& c : {Caso{"Executada", "OK", 0}, Caso{"Resolvido", "OK", 0},
                          Caso{"Falha na Execução", "ERRO", 1}, Caso{"Offline", "OFFLINE", 1}}) {
        SCOPED_TRACE(c.palavra);
        RegistroLog r = registro(c.palavra);
        // A key for each word, so the four entries do not share one as the failure and its resend
        // do in the next test.
        r.chave = std::string("chave ") + c.palavra;
        r.idQuilloryApiContingencia = platform::db::Variant(0);
        InserirLog(r);
        EXPECT_EQ(
            asOwner("SELECT situacao || ' ' || resolve_integracao || ' ' || id_quilloryapi_contingencia "
                    "FROM kravo_mat.integracao_log ORDER BY id_integracao_log DESC LIMIT 1"),
            std::string(c.situacao) + " " + std::to_string(c.pendente) + " 0");
    }
    // Of the four entries only "Falha na Execução" is stored as ERRO; the offline one is pending
    // too but has a situation of its own.
    EXPECT_EQ(visor("1", "0")->recordCount(), 1) << "the failure is listed under Erro";
}

TEST_F(LogEntries, ASuccessfulResendSettlesThePendingFailure) {
    InserirLog(registro("Falha na Execução"));
    // Read while the failure is the only entry, so the first row must be it.
    const double falha = visor("1", "0")->fieldByName("id_integracao_log").asFloat();
    // Same resource, identifier and key as the failure; only the outcome word differs.
    InserirLog(registro("Resolvido"));
    auto q = visor("0", "0");
    ASSERT_EQ(q->recordCount(), 2);
    // Taken before next() moves the cursor on: newest first, the resend is row one and the failure
    // row two.
    const double resolvido = q->fieldByName("id_integracao_log").asFloat();
    q->next();
    EXPECT_EQ(q->fieldByName("id_integracao_log").asFloat(), falha);
    EXPECT_EQ(q->fieldByName("resolve_integracao").asInteger(), 0);
    // The settled failure carries the id of the entry that resolved it.
    EXPECT_EQ(q->fieldByName("id_resolve_integracao").asFloat(), resolvido);
}
