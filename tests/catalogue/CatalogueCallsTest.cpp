/*
 * Runs the catalogue's job queue and on-demand calls against a real database and checks their
 * effect by reading the tables back through the owner's session. The tests build a job's text with
 * block() and interval(), create the job under a number of their own and then run, drop, break or
 * reactivate it. Where a lock or the scheduler is involved, a further session or thread takes part
 * and eventually() polls for the expected state. The last tests run resource procedures without a
 * job and check which targets are accepted.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <string>

#include "catalogue/U_CatalogoIntegracao.h"
#include "platform/values/Errors.h"
#include "tests/testkit/AttachedDatabaseTest.h"
#include "tests/testkit/Eventually.h"

using namespace catalogue;
using platform::db::DateTime;
using testkit::eventually;

namespace {

// Takes the call without its semicolon, which is added here. The queue checks a block's form: a
// bare delete between begin and end is refused further down.
std::string block(const std::string& storedProcedure) {
    return " begin     " + storedProcedure + "; " + "    COMMIT;       " + " end;             ";
}

// 1/24/60 of a day is one minute, so the factor counts minutes: "2.5" puts the next run 00:02:30
// after the last, and "0" makes the job due again at once.
std::string interval(const std::string& factor) {
    return "(sysdate + (1/24/60) *" + factor + ")";
}

// The catalogue functions take no connection but take part in the transactions opened on db. job()
// reads from another session and so sees committed state.
class CatalogueCalls : public testkit::AttachedDatabaseTest {
  protected:
    // The demo jobs go, so that each test starts from an empty queue.
    CatalogueCalls() : AttachedDatabaseTest(testkit::kApiAdministrator) {
        removeJob(1);
        removeJob(2);
    }

    // The column may be any SQL expression over the job's row, such as "next_date - last_date". A
    // null reads as "<null>".
    std::string job(int number, const std::string& column) {
        return asOwner("SELECT " + column + " FROM dba_jobs WHERE job = " + std::to_string(number));
    }
};

}  // namespace

TEST_F(CatalogueCalls, JobsAreNumberedCreatedFoundAndRunNow) {
    EXPECT_EQ(nextJobNumber(), 1);
    // Due a day from now, so that the scheduler does not run it before runJob() does.
    createJob(1, DateTime::now() + 1, interval("2.5"), block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    EXPECT_TRUE(jobExists(1, JobLookup::WithCountAlias));
    EXPECT_TRUE(jobExists(1, JobLookup::Plain));
    EXPECT_FALSE(jobExists(2));
    EXPECT_EQ(nextJobNumber(), 2);
    EXPECT_EQ(job(1, "last_date"), "<null>");

    const std::string logsBefore =
        asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 5");
    runJob(1);
    EXPECT_NE(job(1, "last_date"), "<null>");
    // The next run is reckoned from this run, not from the date a day ahead that the job was
    // created with.
    EXPECT_EQ(job(1, "next_date - last_date"), "00:02:30");
    EXPECT_EQ(asOwner("SELECT count(*) - " + logsBefore +
                      " FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 5"),
              "1");

    removeJob(1);
    EXPECT_FALSE(jobExists(1));
    EXPECT_EQ(nextJobNumber(), 1);
}

TEST_F(CatalogueCalls, RunNowRaisesTheJobsOwnError) {
    createJob(3, DateTime::now() + 1, interval("10"),
              block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES_RESOLVE(999999)"));
    // Caught by hand because the text matters too: the procedure's own message has to come
    // through, not just some database error.
    try {
        runJob(3);
        FAIL() << "the job's error did not reach the caller";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-20101: Registro de log 999999"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(job(3, "last_date"), "<null>");
}

TEST_F(CatalogueCalls, RefusesBlocksAndIntervalsTheQueueCannotRun) {
    EXPECT_THROW(
        createJob(4, DateTime::now(), interval("1"), "begin delete from kravo_mat.integracao_log; end;"),
        platform::db::DatabaseError);
    // Here the block is good and the interval is not: a subquery in place of the sysdate form.
    EXPECT_THROW(createJob(4, DateTime::now(), "(select 1)", block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES")),
                 platform::db::DatabaseError);
    EXPECT_FALSE(jobExists(4));
}

TEST_F(CatalogueCalls, DropInARolledBackTransactionLeavesTheJob) {
    createJob(5, DateTime::now() + 1, interval("15"), block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    db.startTransaction();
    removeJob(5);
    EXPECT_FALSE(jobExists(5));
    // The drop is not committed yet, so the dropping session misses the job while others still
    // read it.
    EXPECT_EQ(job(5, "job"), "5") << "another session still sees the job";
    db.rollback();
    EXPECT_TRUE(jobExists(5));
}

TEST_F(CatalogueCalls, SecondSessionCreatingTheSameNumberFailsAndRollsBack) {
    // This session creates job 7 and keeps its transaction open, which makes a second creation of
    // the same number wait for its outcome.
    testkit::Connection first = database.connectWithRole("kravo_operador");
    testkit::exec(first.get(), "BEGIN");
    testkit::exec(first.get(),
                  "CALL pkg_integracao_recurso.criar_job_integracao_recurso(7, localtimestamp(0)::timestamp, "
                  "'(sysdate + (1/24/60) *5)', ' begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS; COMMIT; end; ')");

    db.startTransaction();
    // Runs in a thread of its own because the call blocks until the first session ends its
    // transaction, and that commit comes from this thread.
    auto second = std::async(std::launch::async, [] {
        createJob(7, DateTime::now(), interval("1"), block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    });
    // Committing before the second session waits on the lock would test a plain duplicate instead
    // of two creations at once.
    ASSERT_TRUE(eventually(std::chrono::seconds(20), [&] {
        return asOwner(
                   "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND usename = "
                   "'kravo_admin'") == "1";
    })) << "the second creation does not wait for the first";
    testkit::exec(first.get(), "COMMIT");

    // get() rethrows here what createJob() threw in the other thread. It has to follow the commit,
    // or it would wait without end.
    EXPECT_THROW(second.get(), platform::db::DatabaseError);
    db.rollback();
    EXPECT_EQ(job(7, "log_user || ' ' || what"),
              "kravo_mat  begin KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS; COMMIT; end; ");
}

TEST_F(CatalogueCalls, TheQueueRunsADueJobWithNobodyCallingIt) {
    createJob(10, DateTime::now(), interval("0"), block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS"));
    // The scheduler opens a session in the database at the full minute after it sees the job, and
    // it looks from the first full minute of the cluster on.
    EXPECT_TRUE(eventually(std::chrono::seconds(180), [&] { return job(10, "last_date") != "<null>"; }));
    EXPECT_EQ(job(10, "failures || ' ' || broken"), "0 N");
    EXPECT_NE(
        asOwner("SELECT ultima_mensagem FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 6"),
        "<null>");
}

TEST_F(CatalogueCalls, SixteenFailedRunsInARowBreakAJob) {
    // Dates count in days, so 1.0 / 1440 is one minute and both jobs are already due.
    const DateTime overdue = DateTime::now() - 1.0 / 1440;
    createJob(11, overdue, interval("0"), block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES_RESOLVE(999999)"));
    // The job that succeeds shows that the failures of job 11 neither stop the others nor count
    // against them.
    createJob(12, overdue, interval("0"), block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    // What the scheduler's session does in the database, run here in a session of the jobs' owner
    // (the scheduler may add its own runs).
    testkit::Connection queue = database.connect("kravo_mat");
    // Interval "0" keeps job 11 due, so each pass can add a failure. Twenty passes leave a margin
    // over the sixteen needed, and the loop ends once the job is broken.
    for (int run = 0; run < 20 && job(11, "broken") == "N"; ++run) {
        EXPECT_LT(std::stoi(job(11, "failures")), 16);
        testkit::exec(queue.get(), "CALL dbms_job.executar_pendentes()");
    }
    EXPECT_EQ(job(11, "failures || ' ' || broken"), "16 Y");
    EXPECT_NE(asOwner("SELECT last_error FROM dbms_job.job WHERE job = 11"), "<null>");
    EXPECT_EQ(job(12, "failures || ' ' || broken"), "0 N");
}

TEST_F(CatalogueCalls, ABrokenJobIsReactivatedToRunNextAtTheChosenTime) {
    createJob(13, DateTime::now() + 1, interval("60"), block("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES"));
    // Sets the broken state directly instead of failing the job sixteen times.
    execAsOwner("UPDATE dbms_job.job SET broken = 'Y', failures = 16 WHERE job = 13");
    const DateTime nextRun = DateTime::parse("31/12/2030 08:15:00");
    EXPECT_TRUE(readJobState(13).broken);
    EXPECT_EQ(readJobState(13).failures, 16);
    reactivateJob(13, nextRun);
    const JobState state = readJobState(13);
    EXPECT_FALSE(state.broken);
    EXPECT_EQ(state.failures, 0);
    EXPECT_EQ(state.nextRun.toString(), "31/12/2030 08:15:00");
    EXPECT_EQ(state.interval, interval("60"));
    EXPECT_FALSE(readJobState(99).exists);
    // The job is no longer broken after the first call, and reactivating a working job is an
    // error.
    EXPECT_THROW(reactivateJob(13, nextRun), platform::db::DatabaseError);
}

TEST_F(CatalogueCalls, ResourceProceduresRunOnDemandForTheInitialLoadAndForAResolution) {
    runOnDemand("Estoque Fiscal", "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1)");
    EXPECT_EQ(
        asOwner("SELECT ultima_mensagem FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 8"),
        "Estoque da empresa 1 exportado");
    // The same target leaves a different message on an initial load, so this check cannot pass on
    // what the run before it left.
    runInitialLoad("Estoque Fiscal", "KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1)", 8);
    EXPECT_EQ(
        asOwner("SELECT ultima_mensagem FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 8"),
        "Carga inicial do estoque (S)");
    runInitialLoad("Abates SIF (sob demanda)", "KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES", 7);
    EXPECT_EQ(
        asOwner("SELECT identificador FROM kravo_mat.integracao_log ORDER BY id_integracao_log DESC LIMIT 1"),
        "Carga inicial de abates");

    const std::string pending = asOwner(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, situacao, "
        "resolve_integracao) "
        "VALUES (7, 'Envio de abates', '77', 'ERRO', 1) RETURNING id_integracao_log");
    // The target is given without arguments and the log id separately. Afterwards the row is no
    // longer pending and refers to a log row with a higher id.
    runResolution("Abates SIF (sob demanda)", "KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES_RESOLVE",
                  std::stoll(pending));
    EXPECT_EQ(asOwner("SELECT resolve_integracao || ' ' || (id_resolve_integracao > " + pending +
                      ") FROM kravo_mat.integracao_log WHERE id_integracao_log = " + pending),
              "0 true");
}

// The one rule of a resource's target, which the server keeps and the module asks before it runs one.
TEST_F(CatalogueCalls, ATargetIsOneProcedureCallWithLiteralArgumentsAndNothingElse) {
    // A semicolon counts only outside quotes: 'it''s; end' is a valid argument, while "x;" is
    // refused although nothing follows. Names may have up to three parts, so "a.b.c.d" fails.
    const struct {
        const char* target;
        const char* refusal;  // the start of the server's reason; empty when the target is accepted
    } cases[] = {
        {"KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES", ""},
        {"KRAVO_MAT.PKG_INTEG_SIF.EXPORTAR_ESTOQUE(1, 'S')", ""},
        {"pkg_x.enviar(1, 'it''s; end', NULL, sysdate - 1/24, -.5)", ""},
        {" enviar ", ""},
        {"a.b(('x'))", ""},
        {"", "o alvo está vazio"},
        {"COMMIT", "não há chamada"},
        {"begin", "comando não permitido"},
        {"a.b.c.d", "comando não permitido"},
        {"x;", "há mais de um comando"},
        {"x(1); y", "há mais de um comando"},
        {"X(1); COMMIT", "há mais de um comando"},
        {"X(1); COMMIT; Y(2)", "há mais de um comando"},
        {"KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES; KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_GTAS",
         "há mais de um comando"},
        {"x(1) y", "comando não permitido"},
        {"x(1)) or (1", "comando não permitido"},
        {"x(", "argumento não permitido"},
        {"x(y)", "argumento não permitido"},
        {"x(a.b)", "argumento não permitido"},
        {"X((SELECT 1))", "argumento não permitido"},
        {"x(E'\\'')", "texto sem aspas de fechamento"},
        {"x('sem fim)", "texto sem aspas de fechamento"},
        {"x(\"q\")", "caractere não permitido"},
        {"x($$1$$)", "caractere não permitido"},
        {"x(1) -- nada", "comentário não permitido"},
        {"x /* */", "comentário não permitido"},
        {"dbms_job.remove(1)", "um job não chama dbms_job.remove"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            requireSingleCall("Recurso", c.target);
            EXPECT_STREQ(c.refusal, "") << "accepted";
        } catch (const TargetRefused& e) {
            EXPECT_THAT(e.what(),
                        ::testing::StartsWith(
                            std::string("O alvo do recurso \"Recurso\" não foi executado: ") + c.refusal))
                << "refused";
            // Needed because an empty refusal matches the start of any reason above; without it a
            // valid target that was refused would pass.
            EXPECT_STRNE(c.refusal, "") << "refused";
        }
    }
}
